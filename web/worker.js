// SPDX-License-Identifier: MIT
// The page's worker: runs one program of the WebAssembly module on bytes.
// emscripten's glue follows this in the same script; its factory,
// createSjiscast, makes a fresh instance of the module, and every run
// gets one of its own, since the programs keep state in statics.
//
// The page holds the module gzipped, a third of its size, and hands the
// worker those bytes first of all; the worker inflates and compiles them
// once and makes each instance from that, so the glue fetches nothing.
//
// First:      {wasmGzip: the module's bytes, gzipped}
// A request:  {program, args, input (Uint8Array), files: [{name, bytes}]}
// Answers:    {progress: bytes read} while it runs, then
//             {done: true, status, stdout (the chunks as written, each a
//             Uint8Array of its own, handed over, not copied), stderr
//             (Uint8Array), ms}
'use strict';

let compiled = null;	// the promise of the compiled module

// Hands the glue an instance of the module compiled once.
function instantiateWasm(imports, receive) {
	compiled.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => receive(instance));
	return {};
}

// Bytes read between two progress reports.
const PROGRESS_STEP = 1 << 20;
const O_RDONLY = 0;
const O_WRONLY = 1;

// A character device over JS bytes: reads hand out `input` in order,
// writes keep a copy of each chunk in `chunks`.
function byteDevice(input, chunks, onRead) {
	let taken = 0;
	return {
		read(stream, heap, offset, length) {
			const n = Math.min(length, input.length - taken);
			new Uint8Array(heap.buffer, heap.byteOffset + offset, n).set(input.subarray(taken, taken + n));
			taken += n;
			onRead(taken);
			return n;
		},
		write(stream, heap, offset, length) {
			chunks.push(new Uint8Array(heap.buffer, heap.byteOffset + offset, length).slice());
			return length;
		},
	};
}

function joined(chunks) {
	let size = 0;
	for (const chunk of chunks)
		size += chunk.length;
	const all = new Uint8Array(size);
	let at = 0;
	for (const chunk of chunks) {
		all.set(chunk, at);
		at += chunk.length;
	}
	return all;
}

// Standard input, output and error as file descriptors 0, 1 and 2: the
// file system was left without its own (noFSInit), so the first three
// opens take them, in this order.
function openStandardStreams(FS, input, out, err, onRead) {
	const nothing = new Uint8Array(0);
	const devices = [
		['/dev/sjiscast-stdin', byteDevice(input, [], onRead), O_RDONLY],
		['/dev/sjiscast-stdout', byteDevice(nothing, out, onRead), O_WRONLY],
		['/dev/sjiscast-stderr', byteDevice(nothing, err, onRead), O_WRONLY],
	];
	devices.forEach(([path, ops, mode], minor) => {
		const dev = FS.makedev(64, minor);
		FS.registerDevice(dev, ops);
		FS.mkdev(path, dev);
		const stream = FS.open(path, mode);
		if (stream.fd !== minor)
			throw new Error(path + ' opened as ' + stream.fd);
	});
}

async function run(request) {
	const started = performance.now();
	const out = [];
	const err = [];
	let reported = 0;
	const onRead = (taken) => {
		if (taken - reported >= PROGRESS_STEP) {
			reported = taken;
			postMessage({progress: taken});
		}
	};
	const instance = await createSjiscast({noInitialRun: true, noFSInit: true, instantiateWasm,
		print() {}, printErr() {}});
	const FS = instance.FS;
	openStandardStreams(FS, request.input, out, err, onRead);
	for (const file of request.files)
		FS.writeFile(file.name, file.bytes);
	const status = instance.callMain([request.program].concat(request.args));
	const stderr = joined(err);
	postMessage({done: true, status, stdout: out, stderr, ms: performance.now() - started},
		out.map((chunk) => chunk.buffer).concat([stderr.buffer]));
}

onmessage = (event) => {
	if (event.data.wasmGzip) {
		const inflated = new Blob([event.data.wasmGzip]).stream().pipeThrough(new DecompressionStream('gzip'));
		compiled = new Response(inflated).arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
		return;
	}
	run(event.data).catch((e) => {
		const text = new TextEncoder().encode('sjiscast page: ' + e + '\n');
		postMessage({done: true, status: -1, stdout: [], stderr: text, ms: 0});
	});
};

// SPDX-License-Identifier: MIT
// The page: takes a file, runs gridcast or pagecast on its bytes in a Web
// Worker (the WebAssembly module, a fresh instance a run), shows what the
// program wrote on standard error and its status, previews the result and
// offers it, and gridcast's parameter file, for download.
'use strict';

// Results longer than this are previewed only on a click.
const PREVIEW_LIMIT = 4 << 20;

const $ = (id) => document.getElementById(id);

// The command line of each run, in this one place: what the check boxes
// say, as the programs take them.
function programArguments(program, purpose, name) {
	const args = [];
	if (program === 'gridcast') {
		if ($('grid-q').checked) args.push('-q');
		if ($('grid-t').checked) args.push('-t');
		if (purpose === 'measure')
			return args.concat(['--measure']);
		if ($('grid-w').checked) args.push('-w');
		if ($('grid-u').checked) args.push('-u');
	} else {
		if ($('page-w').checked) args.push('-w');
		if ($('page-u').checked) args.push('-u');
		const spaces = document.querySelector('input[name="spaces"]:checked').value;
		if (spaces) args.push(spaces);
	}
	if (takesTitle(program) && name.base)
		args.push('--title=' + name.base);
	if (program === 'gridcast')
		args.push(name.parameterFile);
	return args;
}

// Whether the run writes a page, not pagecast's lines (-H, -Z).
function makesPage(program) {
	return program === 'gridcast' || !document.querySelector('input[name="spaces"]:checked').value;
}

// Whether the run writes a page for today's browsers (-w), which takes
// the file's name as its title.
function takesTitle(program) {
	return program === 'gridcast' ? $('grid-w').checked : $('page-w').checked && makesPage(program);
}

// Whether the result is in UTF-8: with -u, or where the programs read
// the file as UTF-8, which keeps its output UTF-8; Shift-JIS is never
// UTF-8 but for ASCII, which reads the same either way.
function writesUtf8(program, chunks) {
	if ($(program === 'gridcast' ? 'grid-u' : 'page-u').checked)
		return true;
	return isUtf8(chunks);
}

function isUtf8(chunks) {
	const decoder = new TextDecoder('utf-8', {fatal: true});
	try {
		for (const chunk of chunks)
			decoder.decode(chunk, {stream: true});
		decoder.decode();
		return true;
	} catch (e) {
		return false;
	}
}

// ---- The worker -------------------------------------------------------

let worker = null;
let running = null;	// {resolve, onProgress} of the run under way

let wasm = null;	// the module's bytes, gzipped

// The module lies in the page gzipped and in base64, which the page
// decodes once for every worker; the worker inflates it.
function moduleBytes() {
	if (!wasm) {
		const text = atob($('module-gzip').textContent.trim());
		wasm = new Uint8Array(text.length);
		for (let i = 0; i < text.length; i++)
			wasm[i] = text.charCodeAt(i);
	}
	return wasm;
}

function startWorker() {
	const script = $('worker-script').textContent;
	const url = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
	worker = new Worker(url);
	URL.revokeObjectURL(url);
	worker.postMessage({wasmGzip: moduleBytes()});
	worker.onmessage = (event) => {
		const answer = event.data;
		if (!running)
			return;
		if (answer.done) {
			const run = running;
			running = null;
			run.resolve(answer);
		} else {
			running.onProgress(answer.progress);
		}
	};
	worker.onerror = (event) => {
		event.preventDefault();
		if (running) {
			const run = running;
			running = null;
			const text = new TextEncoder().encode('sjiscast page: ' + (event.message || 'the worker failed') + '\n');
			run.resolve({status: -1, stdout: [], stderr: text});
		}
	};
}

// Runs a program on bytes; resolves to {status, stdout (its chunks),
// stderr, ms}, ms the time from the request to the answer. A run that
// another one replaces ends with its worker, and never resolves.
function runProgram(program, args, input, files, onProgress) {
	if (running) {
		worker.terminate();
		running = null;
		startWorker();
	}
	const started = performance.now();
	return new Promise((resolve) => {
		running = {resolve: (answer) => resolve(Object.assign(answer, {ms: performance.now() - started})), onProgress};
		worker.postMessage({program, args, input, files});
	});
}

// ---- Shift-JIS text for the parameter file ------------------------------

const shiftJis = new TextDecoder('shift_jis');
let encoding = null;	// a character's Shift-JIS bytes, made on first use

// Every character as its first byte pair in Shift-JIS, the way a browser
// encodes a form; the pairs of 0xED and 0xEE, which a browser never
// writes, only for characters that have no other.
function encodingTable() {
	if (encoding)
		return encoding;
	encoding = new Map();
	for (let b = 0; b < 0x80; b++)
		encoding.set(String.fromCharCode(b), [b]);
	for (let b = 0xA1; b < 0xE0; b++)
		encoding.set(String.fromCharCode(0xFF61 + b - 0xA1), [b]);
	const leads = [];
	for (let lead = 0x81; lead < 0xFD; lead++)
		if (lead < 0xA0 || lead >= 0xE0)
			leads.push(lead);
	const inOrder = leads.filter((l) => l !== 0xED && l !== 0xEE).concat([0xED, 0xEE]);
	const pair = new Uint8Array(2);
	for (const lead of inOrder) {
		pair[0] = lead;
		for (let trail = 0x40; trail < 0xFD; trail++) {
			if (trail === 0x7F)
				continue;
			pair[1] = trail;
			const text = shiftJis.decode(pair);
			if (text.length === 1 && text !== '\uFFFD' && !encoding.has(text))
				encoding.set(text, [lead, trail]);
		}
	}
	return encoding;
}

// The lines of a file as [text, bytes without the line end]; and whether
// its lines end in CR LF.
function fileLines(bytes) {
	const utf8 = isUtf8([bytes]);
	const decoder = utf8 ? new TextDecoder('utf-8') : shiftJis;
	const lines = [];
	let start = 0;
	let crlf = false;
	for (let i = 0; i <= bytes.length; i++) {
		if (i < bytes.length && bytes[i] !== 0x0A)
			continue;
		let end = i;
		if (i < bytes.length && end > start && bytes[end - 1] === 0x0D) {
			end--;
			crlf = true;
		}
		if (i < bytes.length || end > start)
			lines.push([decoder.decode(bytes.subarray(start, end)), bytes.slice(start, end)]);
		start = i + 1;
	}
	return {lines, crlf, utf8};
}

// The text area's text in Shift-JIS: a line as it came from the file
// keeps the file's bytes; any other is encoded, a character that
// Shift-JIS lacks as '?', which the result lists.
function encodeParameterText(text, original) {
	const kept = new Map();
	for (const [line, bytes] of original.lines)
		if (!kept.has(line))
			kept.set(line, bytes);
	const table = encodingTable();
	const utf8 = new TextEncoder();
	const out = [];
	const missing = new Set();
	const lines = text.split('\n');
	const ends = text.endsWith('\n');
	if (ends)
		lines.pop();
	lines.forEach((line, index) => {
		if (kept.has(line)) {
			out.push(...kept.get(line));
		} else if (original.utf8) {
			out.push(...utf8.encode(line));
		} else {
			for (const ch of line) {
				const bytes = table.get(ch);
				if (bytes) {
					out.push(...bytes);
				} else {
					out.push(0x3F);
					missing.add(ch);
				}
			}
		}
		if (index < lines.length - 1 || ends) {
			if (original.crlf)
				out.push(0x0D);
			out.push(0x0A);
		}
	});
	return {bytes: new Uint8Array(out), missing: [...missing]};
}

// ---- The page's state ---------------------------------------------------

const state = {
	file: null,		// {name, base, bytes, program}
	parameters: null,	// {bytes, lines, crlf, text}: the parameter file as measured
	parameterBytes: null,	// the parameter file that the last conversion took
	resultUrl: null,
	parameterUrl: null,
	preview: null,		// {blob} of a result too long to preview at once
};

function joined(chunks) {
	const all = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
	let at = 0;
	for (const chunk of chunks) {
		all.set(chunk, at);
		at += chunk.length;
	}
	return all;
}

function names(fileName) {
	const base = fileName.replace(/\.[^.]*$/, '') || 'result';
	// The program names the parameter file in its messages, so it gets
	// a plain name in the module's file system.
	const parameterFile = /^[\x21-\x7E]+$/.test(base) && !base.includes('/') ? base + '.prm' : 'columns.prm';
	return {base, parameterFile};
}

function chosenProgram(fileName) {
	const choice = document.querySelector('input[name="program"]:checked').value;
	if (choice !== 'auto')
		return choice;
	if (/\.csv$/i.test(fileName))
		return 'gridcast';
	if (/\.txt$/i.test(fileName))
		return 'pagecast';
	return null;
}

function showState(text, kind) {
	$('state').innerHTML = text;
	document.body.dataset.state = kind;
}

function showOptions() {
	const program = state.file ? state.file.program : null;
	$('grid-options').disabled = program === 'pagecast';
	$('page-options').disabled = program === 'gridcast';
}

const megabytes = (n) => n < 1048576 ? (n / 1024).toFixed(1) + ' KB' : (n / 1048576).toFixed(1) + ' MB';

let ticker = null;
function startTicker(what) {
	const started = performance.now();
	stopTicker();
	const tick = () => {
		showState(what + ' ' + ((performance.now() - started) / 1000).toFixed(1) + ' s', 'running');
	};
	tick();
	ticker = setInterval(tick, 100);
}
function stopTicker() {
	if (ticker)
		clearInterval(ticker);
	ticker = null;
}

function showProgress(read, size) {
	$('progress').max = Math.max(size, 1);
	$('progress').value = read;
	$('progress-text').textContent = megabytes(read) + ' / ' + megabytes(size);
}

// Runs one program on the file and shows its command line, its messages
// and its status; resolves to its answer.
async function runShown(program, args, files, what) {
	const file = state.file;
	$('command').textContent = [program].concat(args).join(' ') + ' < ' + file.name;
	$('messages').textContent = '';
	showProgress(0, file.bytes.length);
	startTicker(what);
	const answer = await runProgram(program, args, file.bytes, files,
		(read) => showProgress(read, file.bytes.length));
	stopTicker();
	if (state.file !== file)
		return null;
	showProgress(file.bytes.length, file.bytes.length);
	$('messages').textContent = shiftJis.decode(answer.stderr);
	$('run').dataset[what === MEASURING ? 'measureMs' : 'convertMs'] = Math.round(answer.ms);
	return answer;
}

const MEASURING = '列を測っています <span lang="en">measuring the columns</span>';
const CONVERTING = '変換しています <span lang="en">converting</span>';

function statusLine(answer, what) {
	const ok = answer.status === 0;
	return (ok ? '終わりました <span lang="en">done</span>' : '失敗しました <span lang="en">failed</span>') +
		'：' + what + '、終了状態 <span lang="en">status</span> ' + answer.status +
		'、' + Math.round(answer.ms) + ' ms';
}

// Has the link save `parts` (Uint8Arrays, one after the other).
function setDownload(link, key, parts, type, fileName) {
	if (state[key])
		URL.revokeObjectURL(state[key]);
	state[key] = URL.createObjectURL(new Blob(parts, {type}));
	link.href = state[key];
	link.download = fileName;
}

async function measure() {
	const file = state.file;
	const args = programArguments('gridcast', 'measure', names(file.name));
	const answer = await runShown('gridcast', args, [], MEASURING);
	if (!answer)
		return false;
	if (answer.status !== 0) {
		showState(statusLine(answer, 'gridcast --measure'), 'failed');
		return false;
	}
	const bytes = joined(answer.stdout);
	const parsed = fileLines(bytes);
	state.parameters = {bytes, lines: parsed.lines, crlf: parsed.crlf, utf8: parsed.utf8};
	state.parameters.text = parsed.lines.map(([text]) => text).join('\n') + '\n';
	$('parameter-text').value = state.parameters.text;
	$('parameters').hidden = false;
	return true;
}

async function convert() {
	const file = state.file;
	const program = file.program;
	if (program === 'gridcast' && !state.parameters)
		return;	// measuring still, or it failed
	const name = names(file.name);
	const files = [];
	if (program === 'gridcast') {
		const encoded = encodeParameterText($('parameter-text').value, state.parameters);
		state.parameterBytes = encoded.bytes;
		files.push({name: name.parameterFile, bytes: encoded.bytes});
		setDownload($('parameter-download'), 'parameterUrl', [encoded.bytes], 'application/octet-stream',
			name.base + '.prm');
		if (encoded.missing.length)
			$('messages').textContent = 'Shift-JIS にない文字を ? にしました (not in Shift-JIS, written as ?): ' +
				encoded.missing.join(' ');
	}
	const args = programArguments(program, 'convert', name);
	const answer = await runShown(program, args, files, CONVERTING);
	if (!answer)
		return;
	showState(statusLine(answer, program), answer.status === 0 ? 'done' : 'failed');
	showResult(program, answer, name);
}

function showResult(program, answer, name) {
	const size = answer.stdout.reduce((sum, chunk) => sum + chunk.length, 0);
	// A refusal writes nothing: its message is the whole answer.
	if (answer.status !== 0 && size === 0) {
		$('result').hidden = true;
		return;
	}
	const page = makesPage(program);
	const charset = writesUtf8(program, answer.stdout) ? 'utf-8' : 'shift_jis';
	const type = (page ? 'text/html' : 'text/plain') + ';charset=' + charset;
	const spaces = document.querySelector('input[name="spaces"]:checked').value;
	const fileName = page ? name.base + '.html' : name.base + spaces + '.txt';
	$('result').hidden = false;
	setDownload($('result-download'), 'resultUrl', answer.stdout, type, fileName);
	const frame = $('preview');
	frame.removeAttribute('src');
	if (size <= PREVIEW_LIMIT) {
		$('preview-note').hidden = true;
		$('show-preview').hidden = true;
		frame.hidden = false;
		frame.src = state.resultUrl;
	} else {
		frame.hidden = true;
		$('preview-note').hidden = false;
		$('preview-note').innerHTML = '結果は ' + megabytes(size) +
			' あるので、プレビューはボタンで表示します。 <span lang="en">The result is ' +
			megabytes(size) + ': the preview shows on a click.</span>';
		$('show-preview').hidden = false;
	}
}

async function takeFile(file) {
	$('file-name').textContent = file.name + '（' + megabytes(file.size) + '）';
	showState('読み込んでいます <span lang="en">reading the file</span>', 'running');
	const bytes = new Uint8Array(await file.arrayBuffer());
	state.file = {name: file.name, bytes, program: chosenProgram(file.name)};
	await convertFile();
}

// Measures a CSV first, then converts; a file that is neither CSV nor
// text waits for a program to be chosen.
async function convertFile() {
	const file = state.file;
	if (!file)
		return;
	state.parameters = null;
	$('result').hidden = true;
	$('parameters').hidden = true;
	$('command').textContent = '';
	showOptions();
	if (!file.program) {
		$('messages').textContent = 'CSV（.csv）かテキスト（.txt）のファイルを選んでください。' +
			'ほかのファイルは、上でプログラムを選べば変換します。\n' +
			'Choose a CSV (.csv) or text (.txt) file, or choose a program above to convert any other.';
		showState('変換しませんでした <span lang="en">not converted</span>', 'refused');
		return;
	}
	if (file.program === 'gridcast' && !(await measure()))
		return;
	await convert();
}

// ---- Wiring --------------------------------------------------------------

function wire() {
	const drop = $('drop');
	for (const name of ['dragenter', 'dragover']) {
		drop.addEventListener(name, (event) => {
			event.preventDefault();
			drop.classList.add('over');
		});
	}
	drop.addEventListener('dragleave', () => drop.classList.remove('over'));
	drop.addEventListener('drop', (event) => {
		event.preventDefault();
		drop.classList.remove('over');
		if (event.dataTransfer.files.length)
			takeFile(event.dataTransfer.files[0]);
	});
	// A file dropped beside the zone is not opened by the browser instead.
	window.addEventListener('dragover', (event) => event.preventDefault());
	window.addEventListener('drop', (event) => event.preventDefault());
	$('file').addEventListener('change', () => {
		if ($('file').files.length)
			takeFile($('file').files[0]);
	});
	$('convert').addEventListener('click', () => state.file && convert());
	$('measure').addEventListener('click', () => state.file && convertFile());
	$('show-preview').addEventListener('click', () => {
		$('show-preview').hidden = true;
		$('preview').hidden = false;
		$('preview').src = state.resultUrl;
	});
	for (const input of document.querySelectorAll('input[name="program"]')) {
		input.addEventListener('change', () => {
			if (state.file) {
				state.file.program = chosenProgram(state.file.name);
				convertFile();
			}
			showOptions();
		});
	}
	// -q and -t change what --measure finds: measure again, unless the
	// parameter file was edited, which then only converts.
	for (const id of ['grid-q', 'grid-t']) {
		$(id).addEventListener('change', () => {
			if (!state.file)
				return;
			const edited = state.parameters && $('parameter-text').value !== state.parameters.text;
			if (edited) convert(); else convertFile();
		});
	}
	for (const input of document.querySelectorAll('#grid-w, #grid-u, #page-options input'))
		input.addEventListener('change', () => state.file && convert());
}

startWorker();
wire();
showOptions();
document.body.dataset.state = 'idle';

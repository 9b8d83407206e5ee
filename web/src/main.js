// The playground page: the editor, the buttons, the panels and the worker
// that runs the program, tied together by the state of the run.
import samples from 'samples';

import { ProgramEditor } from './editor.js';
import { Interpreter } from './interpreter.js';
import { memory } from './memory.js';
import { OutputPane, StatusLine, VariablesPanel } from './panels.js';

// Programs are typed or pasted: anything longer is a mistake, not a program.
const MAX_PROGRAM = 256 * 1024;
// How long Stop waits for the worker before replacing it.
const STOP_GRACE_MS = 2000;
const SAVE_DELAY_MS = 400;

const $ = (id) => document.getElementById(id);
const kilobytes = (n) => `${Math.ceil(n / 1024).toLocaleString('en')} KB`;

const PAUSE_REASONS = {
  breakpoint: ' at a breakpoint',
  source: ' at an @ in the program',
  step: '',
};

class Playground {
  constructor() {
    // loading, idle, running or paused.
    this.state = 'loading';
    this.stopTimer = null;
    this.saveTimer = null;
    // The line of the last run's Stop, until the next run starts.
    this.stoppedAt = null;
    this.notice = memory.takeInterruptedRun()
      ? 'The page was reloaded while a program was running; that run was abandoned. '
      : '';
    this.output = new OutputPane($('output'));
    this.variables = new VariablesPanel($('variables').tBodies[0]);
    this.status = new StatusLine($('status'));
    this.input = $('input');
    this.editor = new ProgramEditor($('editor'), {
      text: memory.program() ?? samples[0].text,
      onChange: (length) => this.edited(length),
      onBreakpoints: (lines) => this.breakpointsChanged(lines),
    });
    this.interpreter = new Interpreter({
      onReady: () => this.ready(),
      onOutput: (text, trimmed) => this.output.append(text, trimmed),
      onEvent: (event) => this.handle(event),
      onFatal: (message) => this.fatal(message),
    });
    this.fillSamples();
    $('run').onclick = () => this.run();
    $('step').onclick = () => this.step();
    $('continue').onclick = () => this.continueRun();
    $('stop').onclick = () => this.stop();
    this.status.show(`${this.notice}Loading the interpreter…`, this.notice ? 'warning' : 'info');
    this.refresh();
  }

  fillSamples() {
    const select = $('samples');
    for (const [i, sample] of samples.entries()) select.add(new Option(sample.name, String(i)));
    select.value = '';
    select.onchange = () => {
      const sample = samples[Number(select.value)];
      if (!sample) return;
      this.editor.setText(sample.text);
      this.output.clear();
      this.variables.show([]);
      this.status.show(`Loaded ${sample.name}. Press Run, or Step to go line by line.`);
    };
  }

  ready() {
    this.setState('idle');
    const length = this.editor.text().length;
    if (length > MAX_PROGRAM) {
      this.status.show(`${this.notice}${this.tooLongMessage(length)}`, 'warning');
    } else {
      const hint = 'Ready. Click a line number to set a breakpoint.';
      this.status.show(`${this.notice}${hint}`, this.notice ? 'warning' : 'info');
    }
    this.notice = '';
  }

  setState(state) {
    this.state = state;
    this.editor.setEditable(state === 'idle' || state === 'loading');
    this.refresh();
  }

  refresh() {
    const idle = this.state === 'idle';
    const paused = this.state === 'paused';
    $('run').disabled = !(idle || paused);
    $('step').disabled = !(idle || paused);
    $('continue').disabled = !paused;
    $('samples').disabled = !(idle || this.state === 'loading');
    document.body.dataset.state = this.state;
  }

  // Checks that a run can start; says why not otherwise.
  startable() {
    if (this.state === 'loading') {
      this.status.show('The interpreter is still loading; try again in a moment.', 'warning');
      return false;
    }
    const length = this.editor.text().length;
    if (length > MAX_PROGRAM) {
      this.status.show(this.tooLongMessage(length), 'error');
      return false;
    }
    return true;
  }

  tooLongMessage(length) {
    return `This program is ${kilobytes(length)} long; the playground runs programs up to ` +
      `${kilobytes(MAX_PROGRAM)}. Shorten it or pick a sample.`;
  }

  begin(mode) {
    this.stoppedAt = null;
    this.output.clear();
    this.variables.show([]);
    this.editor.markLine(null);
    this.inputText = this.input.value;
    memory.runStarted();
    this.setState('running');
    this.status.show('Running…', 'running');
    this.interpreter.start(this.editor.text(), this.inputText, this.editor.breakpointLines(), mode);
  }

  run() {
    if (this.startable()) this.begin('run');
  }

  step() {
    if (this.state === 'paused') this.resume('step');
    else if (this.startable()) this.begin('step');
  }

  continueRun() {
    if (this.state === 'paused') this.resume('run');
  }

  resume(mode) {
    this.setState('running');
    this.status.show('Running…', 'running');
    this.interpreter.resume(mode);
  }

  stop() {
    if (this.state !== 'running' && this.state !== 'paused') {
      this.status.show(this.stoppedAt ? `Already stopped in front of line ${this.stoppedAt}.`
                                      : 'Nothing is running, so there is nothing to stop.', 'info');
      return;
    }
    if (this.stopTimer !== null) {
      this.status.show('Stopping…', 'running');
      return;
    }
    this.interpreter.stop();
    this.stopTimer = setTimeout(() => this.forceStop(), STOP_GRACE_MS);
  }

  // The worker did not answer Stop: it is replaced, the run is lost.
  forceStop() {
    this.stopTimer = null;
    this.interpreter.restart();
    this.finished();
    this.setState('loading');
    this.notice = 'The interpreter did not answer Stop in time and was restarted. ';
    this.status.show(`${this.notice}Loading the interpreter…`, 'warning');
  }

  finished() {
    clearTimeout(this.stopTimer);
    this.stopTimer = null;
    memory.runEnded();
  }

  handle(event) {
    if (event.kind === 'paused') return this.paused(event);
    this.finished();
    this.setState('idle');
    if (event.kind === 'idle') {
      this.status.show('Nothing is running, so there is nothing to stop.', 'info');
      return;
    }
    this.variables.show(event.variables);
    this.ended(event);
  }

  paused(event) {
    this.setState('paused');
    this.editor.markLine(event.line, 'paused');
    this.variables.show(event.variables);
    this.status.show(`Paused in front of line ${event.line}${PAUSE_REASONS[event.reason] ?? ''}. ` +
      'Step runs one line, Continue runs on, Stop ends the run.', 'paused');
  }

  ended(event) {
    const { line, error } = event;
    switch (event.reason) {
      case 'end': {
        this.editor.markLine(null);
        const how = event.stopCode === 2 ? 'at END' : 'at the end of the program';
        const dry = event.inputRanDry && this.inputText === ''
          ? ' INPUT found the input box empty: it read the end of input (numbers read as 0, texts as empty).'
          : '';
        this.status.show(`Finished ${how}.${dry}`, dry ? 'warning' : 'done');
        break;
      }
      case 'error':
        this.editor.markLine(line, 'error');
        this.status.show(`Error in line ${line}: ${error.message} (code ${error.code}).`, 'error');
        break;
      case 'loadfailed':
        this.editor.markLine(line, 'error');
        this.status.show(`The program did not load: ${error.message} (code ${error.code}), line ${line}.`, 'error');
        break;
      case 'stopped':
        this.stoppedAt = line;
        this.editor.markLine(line, 'stopped');
        this.status.show(`Stopped in front of line ${line}.`, 'done');
        break;
    }
  }

  // The worker failed.  One that never came up is not tried again: the
  // page's files are broken, and a reload is the person's call.
  fatal(message) {
    this.finished();
    if (this.state === 'loading') {
      this.status.show(`${message}. Reload the page to try again.`, 'error');
      return;
    }
    this.interpreter.restart();
    this.setState('loading');
    this.notice = `${message}. It was restarted. `;
    this.status.show(`${this.notice}Loading the interpreter…`, 'error');
  }

  edited(length) {
    clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => memory.saveProgram(this.editor.text()), SAVE_DELAY_MS);
    if (length > MAX_PROGRAM) this.status.show(this.tooLongMessage(length), 'warning');
    else if (this.status.element.dataset.kind === 'warning' && this.status.element.textContent.startsWith('This program is'))
      this.status.show('The program fits again.', 'info');
  }

  breakpointsChanged(lines) {
    if (this.state === 'running' || this.state === 'paused') this.interpreter.setBreakpoints(lines);
  }
}

window.playground = new Playground();

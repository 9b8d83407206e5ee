// The playground page: the editor, the buttons, the panels and the worker
// that runs the program, tied together by the state of the run.
import samples from 'samples';

import { CallStackPanel } from './callstack.js';
import { ProgramEditor } from './editor.js';
import { download, readProgramFile } from './files.js';
import { fillHelp } from './help.js';
import { hintFor } from './hints.js';
import { Interpreter } from './interpreter.js';
import { memory } from './memory.js';
import { OutputPane } from './output.js';
import { programOf, shareLink, sharedCode } from './share.js';
import { bindShortcuts } from './shortcuts.js';
import { StatusLine } from './status.js';
import { VariablesPanel } from './variables.js';
import { Watch } from './watch.js';

// Programs are typed or pasted: anything longer is a mistake, not a program.
const MAX_PROGRAM = 256 * 1024;
// How long Stop waits for the worker before replacing it: a run ends
// within a second whatever it does.
const STOP_GRACE_MS = 600;
const SAVE_DELAY_MS = 400;

const $ = (id) => document.getElementById(id);
const kilobytes = (n) => `${Math.ceil(n / 1024).toLocaleString('en')} KB`;

const PAUSE_REASONS = {
  breakpoint: ' at a breakpoint',
  source: ' at an @ in the program',
  step: '',
};

// What the variables panel shows after a run, by how it ended.
const ENDED_WHEN = {
  end: 'at the end',
  error: 'where the error stopped the program',
  stopped: 'where the program was stopped',
};

class Playground {
  constructor() {
    // loading, idle, running, paused or waiting (for a line of input).
    this.state = 'loading';
    this.stopTimer = null;
    this.saveTimer = null;
    this.memoryLimit = 0;
    // The line of the last run's Stop, until the next run starts.
    this.stoppedAt = null;
    // Whether the worker has a step of this run to go back to, and the
    // state a Back on its way to the worker left.
    this.canGoBack = false;
    this.stateBeforeBack = null;
    this.notice = memory.takeInterruptedRun()
      ? 'The page was reloaded while a program was running; that run was abandoned. '
      : '';
    this.output = new OutputPane($('output'), $('output-note'));
    this.status = new StatusLine($('status'), $('hint'));
    this.input = $('input');
    this.input.value = memory.input() ?? '';
    this.input.addEventListener('input', () => this.saveLater());
    this.line = $('console-line');
    this.line.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter' || e.isComposing) return;
      e.preventDefault();
      this.sendLine();
    });
    const saved = memory.program();
    // The text as a sample, a file or a link gave it: no work of the
    // person's to lose.  A program kept from before is the person's.
    this.pristine = saved === null ? samples[0].text : null;
    this.editor = new ProgramEditor($('editor'), {
      text: saved ?? samples[0].text,
      onChange: (length) => this.edited(length),
      onBreakpoints: (lines) => this.breakpointsChanged(lines),
    });
    this.editor.setBreakpointLines(memory.breakpoints());
    this.interpreter = new Interpreter({
      onReady: (memoryLimit) => this.ready(memoryLimit),
      onOutput: (text, dropped, taken) => this.output.append(text, dropped, taken),
      onEvent: (event) => this.handle(event),
      onFatal: (message) => this.fatal(message),
    });
    this.variables = new VariablesPanel($('variables').tBodies[0], $('variables-when'), this.interpreter);
    this.callStack = new CallStackPanel($('callstack'), $('callstack-when'), (line) => this.editor.showLine(line));
    this.watch = new Watch({ form: $('watch'), input: $('watch-expression'), output: $('watch-value') },
      this.interpreter, memory.watch(), (text) => memory.saveWatch(text));
    this.fillSamples();
    this.bindButtons();
    this.bindView();
    addEventListener('pagehide', () => this.saveNow());
    this.status.show(`${this.notice}Loading the interpreter…`, this.notice ? 'warning' : 'info');
    this.refresh();
    this.openSharedProgram();
  }

  bindButtons() {
    $('run').onclick = () => this.run();
    $('step').onclick = () => this.step();
    // Shift+click goes back to the last stop at a breakpoint, as Shift+F7.
    $('back').onclick = (e) => this.back(e.shiftKey);
    $('step-over').onclick = () => this.stepOver();
    $('step-out').onclick = () => this.stepOut();
    $('continue').onclick = () => this.continueRun();
    $('stop').onclick = () => this.stop();
    $('open').onclick = () => $('open-file').click();
    $('open-file').onchange = () => this.openFile();
    $('download').onclick = () => this.saveFile();
    $('share').onclick = () => this.share();
    $('share-close').onclick = () => {
      $('share-panel').hidden = true;
    };
    bindShortcuts({
      run: () => this.run(),
      step: () => this.step(),
      stepOver: () => this.stepOver(),
      stepOut: () => this.stepOut(),
      continue: () => this.continueRun(),
      back: () => this.back(false),
      backToBreakpoint: () => this.back(true),
      stop: () => this.stop(),
      breakpoint: () => this.editor.toggleBreakpointAtCursor(),
      escape: () => this.showHelp(false),
    });
  }

  // Text size and help.
  bindView() {
    const sizes = $('font-size');
    const saved = memory.fontSize();
    if (saved && [...sizes.options].some((o) => o.value === saved)) sizes.value = saved;
    const apply = () => document.documentElement.style.setProperty('--code-size', `${sizes.value}px`);
    apply();
    sizes.onchange = () => {
      apply();
      memory.saveFontSize(sizes.value);
    };
    fillHelp($('help'));
    $('help-button').onclick = () => this.showHelp($('help').hidden);
    $('help-close').onclick = () => this.showHelp(false);
  }

  // false when there was nothing to close.
  showHelp(on) {
    const help = $('help');
    if (!on && help.hidden) return false;
    help.hidden = !on;
    $('help-button').setAttribute('aria-expanded', String(on));
    (on ? $('help-close') : $('help-button')).focus();
    return true;
  }

  fillSamples() {
    const select = $('samples');
    for (const [i, sample] of samples.entries()) select.add(new Option(sample.name, String(i)));
    select.value = '';
    select.onchange = () => {
      const sample = samples[Number(select.value)];
      select.value = '';
      if (sample && this.mayReplace(`the sample ${sample.name}`))
        this.replaceProgram(sample.text, `Loaded ${sample.name}. Press Run, or Step to go line by line.`);
    };
  }

  // Whether the program in the editor may give way to another: it is no
  // work of the person's, or the person says so.
  mayReplace(what) {
    const text = this.editor.text();
    if (text.trim() === '' || text === this.pristine || samples.some((s) => s.text === text)) return true;
    return window.confirm(`Replace your program with ${what}? Your changes are lost (Undo, Ctrl+Z, brings them back).`);
  }

  replaceProgram(text, message) {
    this.editor.setText(text);
    this.pristine = text;
    this.output.clear();
    this.variables.reset();
    this.callStack.reset();
    this.watch.reset();
    this.say(message);
  }

  // A message that outlives the loading of the interpreter.
  say(message, kind = 'info') {
    if (this.state === 'loading') {
      this.notice += `${message} `;
      this.status.show(`${this.notice}Loading the interpreter…`, kind);
    } else {
      this.status.show(message, kind);
    }
  }

  async openFile() {
    const picker = $('open-file');
    const file = picker.files[0];
    picker.value = '';
    if (!file || !this.editable()) return;
    const text = await readProgramFile(file, MAX_PROGRAM);
    if (text instanceof Error) this.status.show(text.message, 'error');
    else if (this.mayReplace(file.name)) this.replaceProgram(text, `Opened ${file.name}.`);
  }

  saveFile() {
    download(this.editor.text(), 'program.bas');
    this.status.show('Saved as program.bas in your downloads.', 'done');
  }

  async share() {
    const field = $('share-link');
    field.value = '';
    let link;
    try {
      link = await shareLink(this.editor.text());
    } catch (error) {
      this.status.show(`No link could be made: ${error.message}`, 'error');
      return;
    }
    field.value = link;
    $('share-panel').hidden = false;
    field.select();
    try {
      await navigator.clipboard.writeText(link);
      this.status.show('The link to this program is copied: whoever opens it gets the program.', 'done');
    } catch {
      this.status.show('The link to this program is in the box below the buttons: copy it from there.', 'done');
    }
  }

  // A program in the address ("#code=..."), from a shared link.  The
  // address then loses it, so that a reload keeps later edits.
  async openSharedProgram() {
    const code = sharedCode(location.hash);
    if (code === null) return;
    history.replaceState(null, '', `${location.pathname}${location.search}`);
    const before = this.editor.text();
    const work = before.trim() !== '' && !samples.some((s) => s.text === before);
    try {
      const text = await programOf(code, MAX_PROGRAM);
      this.replaceProgram(text, work ? 'Opened the shared program; Undo (Ctrl+Z) brings back yours.'
                                     : 'Opened the shared program.');
    } catch {
      this.say('The link holds no program that can be read; it may be cut short.', 'warning');
    }
  }

  ready(memoryLimit) {
    this.memoryLimit = memoryLimit;
    // A new worker has no steps.
    this.canGoBack = false;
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
    this.editor.setEditable(this.editable());
    this.refresh();
  }

  editable() {
    return this.state === 'idle' || this.state === 'loading';
  }

  // Whether a run has begun and not ended.
  active() {
    return this.state === 'running' || this.state === 'paused' || this.state === 'waiting';
  }

  refresh() {
    const idle = this.state === 'idle';
    const paused = this.state === 'paused';
    this.line.disabled = !this.active();
    $('run').disabled = !(idle || paused);
    $('step').disabled = !(idle || paused);
    $('step-over').disabled = !paused;
    $('step-out').disabled = !paused;
    $('continue').disabled = !paused;
    $('back').disabled = !this.mayGoBack();
    $('samples').disabled = !this.editable();
    $('open').disabled = !this.editable();
    document.body.dataset.state = this.state;
  }

  // A run that paused, waits or ended may go back while the program it ran
  // is the one in the editor.
  mayGoBack() {
    return this.canGoBack && (this.state === 'paused' || this.state === 'waiting' || this.state === 'idle');
  }

  // Checks that a run can start; says why not otherwise.
  startable() {
    if (this.state === 'loading') {
      this.status.show('The interpreter is still loading; try again in a moment.', 'warning');
      return false;
    }
    if (this.state === 'running' || this.state === 'waiting') return false;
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
    this.variables.reset();
    this.callStack.reset();
    this.watch.reset();
    this.editor.markLine(null);
    this.canGoBack = false;
    this.inputText = this.input.value;
    this.runLines = this.editor.text().split('\n');
    this.saveNow();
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

  // One line, a GOSUB in it run to its RETURN.
  stepOver() {
    if (this.state === 'paused') this.resume('over');
  }

  // On until the current GOSUB has returned (outside one, as Step over).
  stepOut() {
    if (this.state === 'paused') this.resume('out');
  }

  continueRun() {
    if (this.state === 'paused') this.resume('run');
  }

  // Back one step, or (toBreakpoint) to the last stop at a line with a
  // breakpoint; the worker answers with the pause it went back to.
  back(toBreakpoint) {
    if (!this.mayGoBack()) return;
    this.stateBeforeBack = this.state;
    this.setState('running');
    this.interpreter.back(toBreakpoint);
  }

  resume(mode) {
    this.setState('running');
    this.status.show('Running…', 'running');
    this.interpreter.resume(mode);
  }

  // The typed line goes to the program, shown in the output as a terminal
  // echoes it; a run waiting for it goes on.
  sendLine() {
    if (!this.active()) return;
    const line = this.line.value;
    this.line.value = '';
    this.output.append(`${line}\n`, false, () => {});
    this.inputText += `${line}\n`;
    this.interpreter.addInput(line);
    if (this.state !== 'waiting') return;
    this.editor.markLine(null);
    this.setState('running');
    this.status.show('Running…', 'running');
  }

  stop() {
    if (!this.active()) {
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
    this.watch.reset();
    this.finished();
    this.output.flush();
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
    if (event.canGoBack !== undefined) this.canGoBack = event.canGoBack;
    if (event.kind === 'stayed') return this.setState(this.stateBeforeBack);
    // A run that went back shows the output it had printed then.
    if (event.reason === 'back') this.wentBack(event.output);
    // The last output shows with the event that ends it.
    this.output.flush();
    if (event.kind === 'paused') return this.paused(event);
    if (event.kind === 'waiting') return this.waiting(event);
    this.finished();
    this.setState('idle');
    if (event.kind === 'idle') {
      this.status.show('Nothing is running, so there is nothing to stop.', 'info');
      return;
    }
    this.showState(event, ENDED_WHEN[event.reason] ?? '');
    this.ended(event);
  }

  paused(event) {
    this.setState('paused');
    this.editor.markLine(event.line, 'paused');
    this.showState(event, `in front of line ${event.line}`);
    if (event.reason === 'back') {
      this.status.show(`Back in front of line ${event.line}${event.canGoBack ? '' : ', the earliest step kept'}. ` +
        'Step runs on from here, Back goes further back, Stop ends the run.', 'paused');
      return;
    }
    this.status.show(`Paused in front of line ${event.line}${PAUSE_REASONS[event.reason] ?? ''}. ` +
      'Step runs one line, Continue runs on, Stop ends the run.', 'paused');
  }

  // A run that had ended is taken up again where it went back to.
  wentBack(outputLength) {
    this.output.truncate(outputLength);
    if (this.stateBeforeBack !== 'idle') return;
    this.stoppedAt = null;
    memory.runStarted();
  }

  // The variables, the call stack and the watch at a stop; when says where
  // the program stood.
  showState(event, when) {
    this.variables.show(event.variables, when);
    if (event.reason === 'loadfailed') this.callStack.reset();
    else this.callStack.show(event.stack, this.runLines, event.variables, when);
    this.watch.atStop();
  }

  waiting(event) {
    this.setState('waiting');
    this.editor.markLine(event.line, 'waiting');
    this.showState(event, `in front of line ${event.line}`);
    this.status.show(`The program waits for input in line ${event.line}: type a line below the output and press Enter.`,
      'waiting');
    this.line.focus();
  }

  ended(event) {
    const { line, error } = event;
    const hint = () => hintFor(error, { line: this.runLines[line - 1], input: this.inputText, memoryLimit: this.memoryLimit });
    switch (event.reason) {
      case 'end': {
        this.editor.markLine(null);
        const how = event.stop === 'ENDOPERATORDETECT' ? 'at END' : 'at the end of the program';
        this.status.show(`Finished ${how}.`, 'done');
        break;
      }
      case 'error':
        this.editor.markLine(line, 'error');
        this.status.show(`Error in line ${line}: ${error.message} (code ${error.code}).`, 'error', hint());
        break;
      case 'loadfailed':
        this.editor.markLine(line, 'error');
        this.status.show(`The program did not load: ${error.message} (code ${error.code}), line ${line}.`, 'error', hint());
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
    this.watch.reset();
    this.setState('loading');
    this.notice = `${message}. It was restarted. `;
    this.status.show(`${this.notice}Loading the interpreter…`, 'error');
  }

  edited(length) {
    this.saveLater();
    // The steps of the last run are of the program before the edit.
    this.canGoBack = false;
    this.refresh();
    // A link made before the edit no longer gives this program.
    $('share-panel').hidden = true;
    if (length > MAX_PROGRAM) this.status.show(this.tooLongMessage(length), 'warning');
    else if (this.status.element.dataset.kind === 'warning' && this.status.element.textContent.startsWith('This program is'))
      this.status.show('The program fits again.', 'info');
  }

  saveLater() {
    clearTimeout(this.saveTimer);
    this.saveTimer = setTimeout(() => this.saveNow(), SAVE_DELAY_MS);
  }

  saveNow() {
    clearTimeout(this.saveTimer);
    memory.saveProgram(this.editor.text());
    memory.saveInput(this.input.value);
  }

  breakpointsChanged(lines) {
    memory.saveBreakpoints(lines);
    if (this.active()) this.interpreter.setBreakpoints(lines);
  }
}

window.playground = new Playground();

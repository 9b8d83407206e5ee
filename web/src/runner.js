// Drives one YBasic interpreter the way a debugger does: runs in slices of
// statements, pauses at breakpoints and after a step, and tells why it
// stopped.  Nothing here knows about workers or pages, so the same code runs
// in the playground's worker and under Node.

// Statements one run call may execute before it hands control back, so that
// a loop without line ends (10 GOTO 10) still returns.
const STATEMENTS_PER_CALL = 20000;
// Arrays up to this many elements are shown element by element.
const SHOWN_ELEMENTS = 64;

const TYPE_NAMES = ['float', 'int', 'string'];

export class Runner {
  constructor(module) {
    this.M = module;
    this.basic = new module.YBasic();
    this.basic.setBudget(STATEMENTS_PER_CALL);
    this.active = false;
  }

  // Loads a program; returns an 'ended' event when it does not load, else
  // null and the runner stands in front of the first line.
  start(program, input, breakpoints) {
    this.lines = program.split(/\r\n|\r|\n/);
    this.breakpoints = new Set(breakpoints);
    this.inputEmpty = input.length === 0;
    this.inputRanDry = false;
    this.atStart = true;
    this.basic.takeOutput();
    this.basic.setInput(input);
    if (!this.basic.load(program)) {
      this.active = false;
      return this.ended('loadfailed');
    }
    this.active = true;
    return null;
  }

  setBreakpoints(lines) {
    this.breakpoints = new Set(lines);
  }

  // mode 'run' or 'step'.  Runs until a pause or the end of the program
  // (an event), or until performance.now() passes the deadline (null: call
  // again to go on).
  advance(mode, deadline) {
    if (this.atStart) {
      this.atStart = false;
      const first = this.basic.lineNumber();
      if (mode === 'step' || this.breakpoints.has(first))
        return this.paused(mode === 'step' ? 'step' : 'breakpoint');
    }
    const lineByLine = mode === 'step' || this.breakpoints.size > 0;
    this.setBreaks(lineByLine);
    for (;;) {
      const code = lineByLine ? this.basic.step() : this.basic.run();
      const event = this.handle(code, mode);
      if (event) return event;
      if (performance.now() >= deadline) return null;
    }
  }

  // Ends the run where it stands.  Between two statements the run may
  // stand in front of a line end: the line that would run next is the one
  // behind it.
  stop() {
    const event = this.ended('stopped');
    if (this.basic.atLineEnd()) event.line += 1;
    return event;
  }

  takeOutput() {
    return this.basic.takeOutput();
  }

  // Statement breaks: a jump may land at the start of a line without
  // passing a line end, so after each one the runner looks where it landed.
  // INPUT is watched only to tell that it read from an empty input box.
  setBreaks(lineByLine) {
    for (const keyword of ['GOTO', 'GOSUB', 'RETURN', 'NEXT'])
      this.basic.setBreak(keyword, false, lineByLine);
    this.basic.setBreak('INPUT', this.inputEmpty && !this.inputRanDry, false);
  }

  // One stop code: an event, or null to carry on.
  handle(code, mode) {
    const M = this.M;
    switch (code) {
      case 0:
        return this.ended('error');
      case M.ENDFILEEND:
      case M.ENDOPERATORDETECT:
      case M.NOLOADEND:
        return this.ended('end');
      case M.BREAKPOINTEND:
        return this.paused('source');
      case M.EOLEND:
      case M.BREAKAFTEROPERATOR:
        return this.basic.atLineStart() ? this.atLine(mode) : null;
      case M.BREAKBEFOREOPERATOR:
        this.inputRanDry = true;
        this.basic.setBreak('INPUT', false, false);
        return null;
      default:
        // BUDGETEND and INTERRUPTEND: the run goes on in the next call.
        return null;
    }
  }

  // At the start of a line: pause there when stepping or at a breakpoint.
  // A step passes over empty lines.
  atLine(mode) {
    const line = this.basic.lineNumber();
    if (mode === 'step') {
      const blank = (this.lines[line - 1] ?? '').trim() === '';
      return blank ? null : this.paused('step');
    }
    return this.breakpoints.has(line) ? this.paused('breakpoint') : null;
  }

  paused(reason) {
    return { kind: 'paused', reason, line: this.basic.lineNumber(), variables: this.variables() };
  }

  // reason: 'end', 'error', 'loadfailed' or 'stopped'.
  ended(reason) {
    this.active = false;
    const event = { kind: 'ended', reason, line: this.basic.lineNumber(), variables: this.variables(),
                    inputRanDry: this.inputRanDry };
    if (reason === 'error' || reason === 'loadfailed') {
      event.error = { code: this.basic.errorCode(), message: this.basic.errorMessage() };
      event.line = this.basic.lines().number;
    }
    if (reason === 'end') event.stopCode = this.basic.stopCode();
    return event;
  }

  // Every scalar with its value, every array with its sizes and, when it is
  // small, its elements.
  variables() {
    return this.basic.variables().map((v) => ({
      name: v.name,
      type: TYPE_NAMES[v.type] ?? '?',
      array: v.array,
      value: v.array ? this.elements(v.name, v.sizes) : v.value,
      sizes: v.sizes,
    }));
  }

  // The elements of a one- or two-dimensional array as text, a line for
  // each row, or '' when there are too many to show.
  elements(name, sizes) {
    const count = sizes.reduce((a, b) => a * b, 1);
    if (sizes.length > 2 || count > SHOWN_ELEMENTS) return '';
    const read = (index) => show(this.basic.readVar(`${name}(${index})`));
    const row = (prefix, n) => Array.from({ length: n }, (_, i) => read(prefix + (i + 1))).join(', ');
    if (sizes.length === 1) return row('', sizes[0]);
    return Array.from({ length: sizes[0] }, (_, i) => `(${row(`${i + 1},`, sizes[1])})`).join('\n');
  }
}

// An element as the variables panel shows it: floats with the seven digits
// a single-precision value holds.
function show(value) {
  if (value === undefined) return '?';
  if (typeof value === 'string') return JSON.stringify(value);
  return Number.isInteger(value) ? String(value) : String(Number(value.toPrecision(7)));
}

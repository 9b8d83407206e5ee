// Drives one YBasic interpreter the way a debugger does: runs in slices of
// statements, pauses at breakpoints and after a step, and tells why it
// stopped.  Nothing here knows about workers or pages, so the same code runs
// in the playground's worker and under Node.

// Statements one run call may execute before it hands control back, so that
// a loop without line ends (10 GOTO 10) still returns.  The budget follows
// what the calls cost and print, so that one call takes about CALL_MS and
// prints no more than a slice may.
const MAX_STATEMENTS_PER_CALL = 20000;
const FIRST_STATEMENTS_PER_CALL = 10;
const CALL_MS = 4;
// Output after which a slice ends, so that the page shows it: a program that
// prints runs at the pace the page draws.
const SLICE_LINES = 256;
const SLICE_BYTES = 64 * 1024;
// Elements of each array that come with a pause or an end.
export const ELEMENTS_PAGE = 60;
// Characters of a string value shown.
const SHOWN_CHARACTERS = 200;

const TYPE_NAMES = ['float', 'int', 'string'];
// Constants of the module, by the stop code they name.
const STOP_NAMES = [
  'ENDFILEEND', 'ENDOPERATORDETECT', 'EOLEND', 'BREAKPOINTEND', 'NOLOADEND', 'BREAKBEFOREOPERATOR',
  'BREAKAFTEROPERATOR', 'BUDGETEND', 'INTERRUPTEND', 'INPUTWAITEND', 'LINEBREAKEND',
];
// The statements a run line by line stops behind, to look where they
// landed: a jump may reach the start of a line without passing a line end.
const JUMPS = ['GOTO', 'GOSUB', 'RETURN', 'NEXT'];

export class Runner {
  constructor(module) {
    this.M = module;
    this.basic = new module.YBasic();
    this.active = false;
    this.sizes = new Map();
    this.breakpoints = new Set();
  }

  // Loads a program; returns an 'ended' event when it does not load, else
  // null and the runner stands in front of the first line.
  start(program, input, breakpoints) {
    this.lines = program.split(/\r\n|\r|\n/);
    this.atStart = true;
    // Where the run last paused or waited ({line, atBreakpoint}), and
    // whether a new mode was taken since it paused.
    this.standing = null;
    this.resumed = true;
    this.depth = 0;
    this.breaks = null;
    this.sizes.clear();
    this.basic.setBudget((this.budget = FIRST_STATEMENTS_PER_CALL));
    this.basic.takeOutput();
    // A value cut short by the end of the input would be an error: the
    // last line of the input box ends as a typed line does.
    // All the input given, the typed lines too, so that a run that goes
    // back can take back the lines typed since.
    this.input = input === '' || input.endsWith('\n') ? input : `${input}\n`;
    this.basic.setInput(this.input);
    // The library places its breakpoints again at every load.
    this.basic.clearLineBreaks();
    this.breakpoints = new Set();
    if (!this.basic.load(program)) {
      this.active = false;
      return this.ended('loadfailed');
    }
    this.setBreakpoints(breakpoints);
    this.active = true;
    return null;
  }

  // Breakpoints are the library's: the program runs at full speed between
  // them.  A line without a statement takes none.
  setBreakpoints(lines) {
    const wanted = new Set(lines);
    for (const line of this.breakpoints) if (!wanted.has(line)) this.basic.setLineBreak(line, false);
    for (const line of wanted) if (!this.breakpoints.has(line)) this.basic.setLineBreak(line, true);
    this.breakpoints = wanted;
  }

  // mode 'run', 'step' (one line), 'over' (one line, the GOSUBs it calls
  // run to their RETURN) or 'out' (until the current GOSUB has returned).
  // Runs until a pause or the end of the program (an event), or until
  // performance.now() passes the deadline or output waits to be shown
  // (null: take the output and call again to go on).  The mode is taken
  // when the run begins or goes on after a pause.
  advance(mode, deadline) {
    if (this.atStart) {
      this.atStart = false;
      if (mode !== 'run') return this.paused('step');
    }
    if (!this.resumed) this.resume(mode);
    for (;;) {
      const lineByLine = this.lineByLine(mode);
      this.setBreaks(lineByLine ? 'lines' : mode === 'run' ? 'none' : 'returns');
      const began = performance.now();
      const lines = this.basic.outputLines();
      const bytes = this.basic.outputSize();
      const code = lineByLine ? this.basic.step() : this.basic.run();
      this.ran = this.basic.budgetUsed();
      this.fitBudget(performance.now() - began, this.basic.outputLines() - lines, this.basic.outputSize() - bytes);
      const event = this.handle(code, mode);
      if (event) return event;
      if (performance.now() >= deadline || this.basic.outputLines() >= SLICE_LINES || this.basic.outputSize() >= SLICE_BYTES)
        return null;
    }
  }

  // The GOSUB depth a step over or out ends at: a step over at the depth
  // it began at, a step out one less (outside a GOSUB, as a step over).
  resume(mode) {
    const depth = this.basic.gosubDepth();
    this.resumed = true;
    this.depth = mode === 'out' && depth > 0 ? depth - 1 : depth;
  }

  // Whether the run goes line by line: a step does; a step over or out only
  // where it may end, and runs any deeper GOSUB at full speed to a RETURN.
  lineByLine(mode) {
    if (mode === 'step') return true;
    if (mode === 'run') return false;
    return this.basic.gosubDepth() <= this.depth;
  }

  // Shrinks the budget after a call that took or printed too much, in
  // proportion, and doubles it after one that took and printed little.
  fitBudget(ms, lines, bytes) {
    const load = Math.max(ms / CALL_MS, lines / SLICE_LINES, bytes / SLICE_BYTES);
    let budget = this.budget;
    if (load > 1) budget = Math.max(1, Math.floor(budget / load));
    else if (load < 0.5) budget = Math.min(MAX_STATEMENTS_PER_CALL, budget * 2);
    if (budget !== this.budget) this.basic.setBudget((this.budget = budget));
  }

  // Ends the run where it stands.  Between two statements the run may
  // stand in front of a line end: the line that would run next is the one
  // behind it.
  stop() {
    const event = this.ended('stopped');
    if (this.basic.atLineEnd()) event.line += 1;
    return event;
  }

  // Where the run stands, to come back to: the interpreter's snapshot and
  // the line it stands in front of, or null when no snapshot can be taken.
  save() {
    const bytes = this.basic.snapshot();
    return bytes && { bytes, line: this.basic.lineNumber(), standing: this.standing, input: this.input.length };
  }

  // Puts the run back where save() found it, paused there: a 'paused'
  // event with reason 'back', or an 'ended' one when the interpreter
  // refused the snapshot.  INPUT reads again what it had read since, and
  // the lines typed since are taken back.
  restore(saved) {
    this.input = this.input.slice(0, saved.input);
    this.basic.setInput(this.input);
    if (!this.basic.restore(saved.bytes)) return this.ended('error');
    this.active = true;
    this.atStart = false;
    // The snapshot has the statement breaks of its own time.
    this.breaks = null;
    const line = this.basic.lineNumber();
    // A breakpoint on the line stands behind the pause, as after a step.
    this.standing = saved.standing ?? { line, atBreakpoint: false };
    this.resumed = false;
    return { kind: 'paused', reason: 'back', line, variables: this.variables(), stack: this.stack() };
  }

  // A line typed for INPUT, read once the input given before it is read.
  addInput(line) {
    this.input += `${line}\n`;
    this.basic.addInput(line);
  }

  // {text, dropped}: what the program printed since the last call.
  takeOutput() {
    return this.basic.takeOutput();
  }

  // Statement breaks, by how the run goes: 'lines' stops behind every jump,
  // 'returns' behind every RETURN, 'none' at neither.  A statement with a
  // break runs from its text, so breaks stand only where they are needed.
  // END is watched so that the run ends in front of it, with its variables
  // still there.
  setBreaks(kind) {
    if (this.breaks === kind) return;
    this.breaks = kind;
    for (const keyword of JUMPS)
      this.basic.setBreak(keyword, false, kind === 'lines' || (kind === 'returns' && keyword === 'RETURN'));
    this.basic.setBreak('END', true, false);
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
        return this.ended('end', stopName(M, code));
      case M.BREAKPOINTEND:
        return this.paused('source');
      case M.LINEBREAKEND:
        return this.again() ? null : this.paused('breakpoint', true);
      case M.EOLEND:
      case M.BREAKAFTEROPERATOR:
        return this.basic.atLineStart() ? this.atLine(mode) : null;
      case M.BREAKBEFOREOPERATOR:
        return this.ended('end', stopName(M, M.ENDOPERATORDETECT));
      case M.INPUTWAITEND:
        return this.waiting();
      default:
        // BUDGETEND and INTERRUPTEND: the run goes on in the next call.
        return null;
    }
  }

  // Whether a line breakpoint stopped the run where it stood already, at a
  // pause or a wait that was not the breakpoint's own, with no statement run
  // in between: the statement there runs now.
  again() {
    const standing = this.standing;
    return standing !== null && !standing.atBreakpoint && this.ran === 0
      && standing.line === this.basic.lineNumber();
  }

  // At the start of a line: a step pauses there, a step over or out once it
  // is back at its depth.  A step passes over empty lines.
  atLine(mode) {
    if (mode === 'run') return null;
    const line = this.basic.lineNumber();
    if ((this.lines[line - 1] ?? '').trim() === '') return null;
    if (mode !== 'step' && this.basic.gosubDepth() > this.depth) return null;
    return this.paused('step');
  }

  paused(reason, atBreakpoint = false) {
    const line = this.basic.lineNumber();
    this.standing = { line, atBreakpoint };
    this.resumed = false;
    return { kind: 'paused', reason, line, variables: this.variables(), stack: this.stack() };
  }

  // In front of an INPUT that has read all the input there is: the run
  // goes on once a line is added.
  waiting() {
    const line = this.basic.lineNumber();
    this.standing = { line, atBreakpoint: false };
    return { kind: 'waiting', line, variables: this.variables(), stack: this.stack() };
  }

  // reason: 'end' (with stop, the name of the stop code), 'error',
  // 'loadfailed' or 'stopped'.
  ended(reason, stop) {
    this.active = false;
    const event = { kind: 'ended', reason, line: this.basic.lineNumber(), variables: this.variables(), stack: this.stack() };
    if (reason === 'error' || reason === 'loadfailed') {
      event.error = { code: this.basic.errorCode(), message: this.basic.errorMessage() };
      event.line = this.basic.lines().number;
    }
    if (stop) event.stop = stop;
    return event;
  }

  // {gosubs: [{line}], loops: [{counter, limit, step, line}]}: the GOSUBs
  // not returned, by the line of each GOSUB, and the FOR loops not ended,
  // innermost first.
  stack() {
    return { gosubs: this.basic.gosubFrames(), loops: this.basic.forFrames() };
  }

  // {text} of an expression's value as the panel shows it, or {error} with
  // the message and code; built-ins that read the clock or draw a random
  // number are not called.
  evaluate(expression) {
    const result = this.basic.evaluate(expression);
    if (result.error !== undefined) return { error: `${result.message} (code ${result.error})` };
    return { text: result.type === 2 ? quoted(result.text) : result.text };
  }

  // Every scalar with its value as the panel shows it, every array with
  // its sizes and its first elements.
  variables() {
    this.sizes.clear();
    return this.basic.variables().map((v) => {
      const type = TYPE_NAMES[v.type] ?? '?';
      if (!v.array) return { name: v.name, type, array: false, value: v.type === 2 ? quoted(v.value) : v.value };
      this.sizes.set(v.name, v.sizes);
      return { name: v.name, type, array: true, sizes: v.sizes, count: count(v.sizes),
               elements: this.elements(v.name, 0, ELEMENTS_PAGE) };
    });
  }

  // The values of elements first to first + count - 1 of an array, counted
  // from 0 with the last index running fastest.
  elements(name, first, number) {
    const sizes = this.sizes.get(name);
    if (!sizes) return [];
    const values = [];
    for (let i = first, end = Math.min(count(sizes), first + number); i < end; i++)
      values.push(this.read(`${name}(${indices(sizes, i).join(',')})`) ?? '?');
    return values;
  }

  // A value by its reference in program syntax ("A%(2, 3)"), as the panel
  // shows it, or null when there is no such value.
  read(reference) {
    const value = this.basic.printVar(reference);
    if (value === undefined) return null;
    return value.type === 2 ? quoted(value.text) : value.text;
  }
}

function count(sizes) {
  return sizes.reduce((a, b) => a * b, 1);
}

// The 1-based indices of element n (from 0) of an array of these sizes.
export function indices(sizes, n) {
  const result = new Array(sizes.length);
  for (let d = sizes.length - 1; d >= 0; d--) {
    result[d] = (n % sizes[d]) + 1;
    n = Math.floor(n / sizes[d]);
  }
  return result;
}

function stopName(M, code) {
  return STOP_NAMES.find((name) => M[name] === code) ?? String(code);
}

// A string as a literal of the language: in double quotes, or in single
// ones when only those can hold it.  An empty string shows as "".  Of a
// long one the start shows, and its length.
function quoted(text) {
  const quote = text.includes('"') && !text.includes("'") ? "'" : '"';
  if (text.length <= SHOWN_CHARACTERS) return `${quote}${text}${quote}`;
  return `${quote}${text.slice(0, SHOWN_CHARACTERS)}…${quote} (${text.length.toLocaleString('en')} characters)`;
}

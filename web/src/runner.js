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
  'BREAKAFTEROPERATOR', 'BUDGETEND', 'INTERRUPTEND', 'INPUTWAITEND',
];

export class Runner {
  constructor(module) {
    this.M = module;
    this.basic = new module.YBasic();
    this.active = false;
    this.sizes = new Map();
  }

  // Loads a program; returns an 'ended' event when it does not load, else
  // null and the runner stands in front of the first line.
  start(program, input, breakpoints) {
    this.lines = program.split(/\r\n|\r|\n/);
    this.breakpoints = new Set(breakpoints);
    this.atStart = true;
    this.sizes.clear();
    this.basic.setBudget((this.budget = FIRST_STATEMENTS_PER_CALL));
    this.basic.takeOutput();
    // A value cut short by the end of the input would be an error: the
    // last line of the input box ends as a typed line does.
    this.basic.setInput(input === '' || input.endsWith('\n') ? input : `${input}\n`);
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
  // (an event), or until performance.now() passes the deadline or output
  // waits to be shown (null: take the output and call again to go on).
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
      const began = performance.now();
      const lines = this.basic.outputLines();
      const bytes = this.basic.outputSize();
      const code = lineByLine ? this.basic.step() : this.basic.run();
      this.fitBudget(performance.now() - began, this.basic.outputLines() - lines, this.basic.outputSize() - bytes);
      const event = this.handle(code, mode);
      if (event) return event;
      if (performance.now() >= deadline || this.basic.outputLines() >= SLICE_LINES || this.basic.outputSize() >= SLICE_BYTES)
        return null;
    }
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

  // A line typed for INPUT, read once the input given before it is read.
  addInput(line) {
    this.basic.addInput(line);
  }

  // {text, dropped}: what the program printed since the last call.
  takeOutput() {
    return this.basic.takeOutput();
  }

  // Statement breaks: a jump may land at the start of a line without
  // passing a line end, so after each one the runner looks where it landed.
  // END is watched so that the run ends in front of it, with its variables
  // still there.
  setBreaks(lineByLine) {
    for (const keyword of ['GOTO', 'GOSUB', 'RETURN', 'NEXT'])
      this.basic.setBreak(keyword, false, lineByLine);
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

  // In front of an INPUT that has read all the input there is: the run
  // goes on once a line is added.
  waiting() {
    return { kind: 'waiting', line: this.basic.lineNumber(), variables: this.variables() };
  }

  // reason: 'end' (with stop, the name of the stop code), 'error',
  // 'loadfailed' or 'stopped'.
  ended(reason, stop) {
    this.active = false;
    const event = { kind: 'ended', reason, line: this.basic.lineNumber(), variables: this.variables() };
    if (reason === 'error' || reason === 'loadfailed') {
      event.error = { code: this.basic.errorCode(), message: this.basic.errorMessage() };
      event.line = this.basic.lines().number;
    }
    if (stop) event.stop = stop;
    return event;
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

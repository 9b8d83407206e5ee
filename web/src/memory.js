// What the page keeps across reloads and tabs, in local storage: the
// program being edited, its breakpoints, the input box, the watched
// expression and the font size.
// Whether a run was going on is the tab's own, in session storage.
const PROGRAM = 'ybasic.program';
const BREAKPOINTS = 'ybasic.breakpoints';
const INPUT = 'ybasic.input';
const FONT_SIZE = 'ybasic.fontSize';
const WATCH = 'ybasic.watch';
const RUNNING = 'ybasic.running';

function safely(action, fallback) {
  try {
    return action();
  } catch {
    // Storage may be full or switched off; the page works without it.
    return fallback;
  }
}

function readList(text) {
  const list = safely(() => JSON.parse(text), []);
  return Array.isArray(list) ? list.filter(Number.isInteger) : [];
}

export const memory = {
  program: () => safely(() => localStorage.getItem(PROGRAM), null),
  saveProgram: (text) => safely(() => localStorage.setItem(PROGRAM, text)),
  breakpoints: () => readList(safely(() => localStorage.getItem(BREAKPOINTS), '[]')),
  saveBreakpoints: (lines) => safely(() => localStorage.setItem(BREAKPOINTS, JSON.stringify(lines))),
  input: () => safely(() => localStorage.getItem(INPUT), null),
  saveInput: (text) => safely(() => localStorage.setItem(INPUT, text)),
  watch: () => safely(() => localStorage.getItem(WATCH), null),
  saveWatch: (text) => safely(() => localStorage.setItem(WATCH, text)),
  fontSize: () => safely(() => localStorage.getItem(FONT_SIZE), null),
  saveFontSize: (size) => safely(() => localStorage.setItem(FONT_SIZE, size)),
  runStarted: () => safely(() => sessionStorage.setItem(RUNNING, '1')),
  runEnded: () => safely(() => sessionStorage.removeItem(RUNNING)),
  // True once after a reload that cut a run short.
  takeInterruptedRun: () => safely(() => {
    const was = sessionStorage.getItem(RUNNING) === '1';
    sessionStorage.removeItem(RUNNING);
    return was;
  }, false),
};

// What the page keeps across a reload, in the tab's session storage: the
// program being edited and whether a run was going on.
const PROGRAM = 'ybasic.program';
const RUNNING = 'ybasic.running';

function safely(action, fallback) {
  try {
    return action();
  } catch {
    // Storage may be full or switched off; the page works without it.
    return fallback;
  }
}

export const memory = {
  program: () => safely(() => sessionStorage.getItem(PROGRAM), null),
  saveProgram: (text) => safely(() => sessionStorage.setItem(PROGRAM, text)),
  runStarted: () => safely(() => sessionStorage.setItem(RUNNING, '1')),
  runEnded: () => safely(() => sessionStorage.removeItem(RUNNING)),
  // True once after a reload that cut a run short.
  takeInterruptedRun: () => safely(() => {
    const was = sessionStorage.getItem(RUNNING) === '1';
    sessionStorage.removeItem(RUNNING);
    return was;
  }, false),
};

// Keyboard shortcuts of the whole page, looked at before the editor sees
// the key (the editor would take Ctrl+Enter for a new line).

// actions: run, step, stepOver, stepOut, continue, back, backToBreakpoint,
// stop, breakpoint, escape;
// one that returns false leaves the key to whoever else wants it.
export function bindShortcuts(actions) {
  window.addEventListener('keydown', (e) => {
    const action = actionOf(e);
    if (!action || !actions[action] || actions[action]() === false) return;
    e.preventDefault();
    e.stopPropagation();
  }, true);
}

function actionOf(e) {
  const plain = !e.ctrlKey && !e.metaKey && !e.altKey;
  if (e.key === 'Enter' && (e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey) return 'run';
  if (e.key === 'F10' && plain && !e.shiftKey) return 'step';
  if (e.key === 'F10' && plain && e.shiftKey) return 'stepOver';
  if (e.key === 'F11' && plain && e.shiftKey) return 'stepOut';
  if (e.key === 'F8' && plain && !e.shiftKey) return 'continue';
  if (e.key === 'F7' && plain && !e.shiftKey) return 'back';
  if (e.key === 'F7' && plain && e.shiftKey) return 'backToBreakpoint';
  if (e.key === 'F9' && plain && !e.shiftKey) return 'breakpoint';
  if (e.key === 'F5' && plain && e.shiftKey) return 'stop';
  if (e.key === 'Escape' && plain) return 'escape';
  return null;
}

// The program editor: CodeMirror with BASIC highlighting, breakpoints set by
// clicking the line numbers, and the line where the program stands marked.
import { minimalSetup } from 'codemirror';
import { Compartment, EditorState, RangeSet, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration, EditorView, GutterMarker, gutter, highlightActiveLine, highlightActiveLineGutter,
  lineNumberMarkers, lineNumbers,
} from '@codemirror/view';
import { HighlightStyle, bracketMatching, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';

import { basicLanguage } from './basic-language.js';

// Colours and sizes come from the page's style sheet, which has a light and
// a dark set and the size the reader chose.
const theme = EditorView.theme({
  '&': { color: 'var(--text)', backgroundColor: 'var(--panel)', fontSize: 'var(--code-size)' },
  '.cm-content': { caretColor: 'var(--text)' },
  '&.cm-focused .cm-cursor': { borderLeftColor: 'var(--text)' },
  '.cm-gutters': { color: 'var(--muted)', backgroundColor: 'var(--gutter)', borderRight: '1px solid var(--border)' },
  '.cm-activeLine': { backgroundColor: 'var(--active-line)' },
  '.cm-activeLineGutter': { backgroundColor: 'var(--active-line)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground':
    { backgroundColor: 'var(--selection)' },
  '&.cm-focused .cm-matchingBracket': { backgroundColor: 'var(--selection)' },
});

const highlighting = HighlightStyle.define([
  { tag: tags.keyword, color: 'var(--hl-keyword)', fontWeight: 'bold' },
  { tag: tags.standard(tags.variableName), color: 'var(--hl-builtin)' },
  { tag: tags.string, color: 'var(--hl-string)' },
  { tag: tags.number, color: 'var(--hl-number)' },
  { tag: tags.labelName, color: 'var(--hl-label)', fontWeight: 'bold' },
  { tag: tags.comment, color: 'var(--hl-comment)', fontStyle: 'italic' },
  { tag: tags.meta, color: 'var(--hl-meta)', fontWeight: 'bold' },
  { tag: tags.operator, color: 'var(--hl-operator)' },
  { tag: tags.invalid, color: 'var(--hl-invalid)', textDecoration: 'underline wavy' },
]);

class BreakpointDot extends GutterMarker {
  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'breakpoint-dot';
    dot.textContent = '●';
    return dot;
  }
}
class BreakpointNumber extends GutterMarker {
  get elementClass() {
    return 'cm-breakpoint-number';
  }
}
const dot = new BreakpointDot();
const numberMark = new BreakpointNumber();

const toggleBreakpoint = StateEffect.define({ map: (pos, mapping) => mapping.mapPos(pos) });
const clearBreakpoints = StateEffect.define();
const breakpointEffect = (e) => e.is(toggleBreakpoint) || e.is(clearBreakpoints);

// Breakpoints as markers at line starts, so that they move with the text.
const breakpoints = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (e.is(clearBreakpoints)) set = RangeSet.empty;
      if (!e.is(toggleBreakpoint)) continue;
      let present = false;
      set.between(e.value, e.value, (from) => {
        if (from === e.value) present = true;
      });
      set = present ? set.update({ filter: (from) => from !== e.value })
                    : set.update({ add: [dot.range(e.value)] });
    }
    return set;
  },
});

const setStopLine = StateEffect.define();

// The one line where the program stands, or failed: a line decoration.
const stopLine = StateField.define({
  create: () => Decoration.none,
  update(decorations, tr) {
    decorations = decorations.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setStopLine)) continue;
      if (!e.value) {
        decorations = Decoration.none;
        continue;
      }
      const line = tr.state.doc.line(Math.min(Math.max(e.value.line, 1), tr.state.doc.lines));
      decorations = Decoration.set([Decoration.line({ class: `cm-stop-${e.value.kind}` }).range(line.from)]);
    }
    return decorations;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function clickToggles(view, line) {
  view.dispatch({ effects: toggleBreakpoint.of(line.from) });
  return true;
}

export class ProgramEditor {
  // onChange(text length) after every edit; onBreakpoints(lines) after every
  // change of the breakpoints.
  constructor(parent, { text, onChange, onBreakpoints }) {
    this.editable = new Compartment();
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        doc: text,
        extensions: [
          gutter({
            class: 'cm-breakpoint-gutter',
            markers: (view) => view.state.field(breakpoints),
            initialSpacer: () => dot,
            domEventHandlers: { mousedown: clickToggles },
          }),
          lineNumbers({ domEventHandlers: { mousedown: clickToggles } }),
          lineNumberMarkers.compute([breakpoints], markNumbers),
          breakpoints,
          stopLine,
          highlightActiveLineGutter(),
          highlightActiveLine(),
          minimalSetup,
          bracketMatching(),
          basicLanguage,
          syntaxHighlighting(highlighting),
          theme,
          this.editable.of([]),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) onChange(update.state.doc.length);
            if (update.transactions.some((tr) => tr.effects.some(breakpointEffect))
                || (update.docChanged && update.state.field(breakpoints).size > 0))
              onBreakpoints(this.breakpointLines());
          }),
        ],
      }),
    });
  }

  text() {
    return this.view.state.doc.toString();
  }

  // Replaces the program; its breakpoints and marks go with the old text.
  setText(text) {
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: text },
      effects: [clearBreakpoints.of(null), setStopLine.of(null)],
    });
  }

  // Sets breakpoints on these lines (1-based) alone.
  setBreakpointLines(lines) {
    const doc = this.view.state.doc;
    const effects = [clearBreakpoints.of(null)];
    for (const line of new Set(lines))
      if (Number.isInteger(line) && line >= 1 && line <= doc.lines) effects.push(toggleBreakpoint.of(doc.line(line).from));
    this.view.dispatch({ effects });
  }

  // Sets or clears the breakpoint of the line the cursor is on.
  toggleBreakpointAtCursor() {
    const state = this.view.state;
    this.view.dispatch({ effects: toggleBreakpoint.of(state.doc.lineAt(state.selection.main.head).from) });
  }

  breakpointLines() {
    const lines = [];
    const doc = this.view.state.doc;
    this.view.state.field(breakpoints).between(0, doc.length, (from) => {
      lines.push(doc.lineAt(from).number);
    });
    return lines;
  }

  // kind: 'paused', 'waiting', 'error' or 'stopped'; null clears the mark.
  markLine(line, kind) {
    const effects = [setStopLine.of(line ? { line, kind } : null)];
    if (line) {
      const doc = this.view.state.doc;
      effects.push(EditorView.scrollIntoView(doc.line(Math.min(Math.max(line, 1), doc.lines)).from, { y: 'center' }));
    }
    this.view.dispatch({ effects });
  }

  // Puts the cursor at the start of a line and shows it.
  showLine(line) {
    const doc = this.view.state.doc;
    const from = doc.line(Math.min(Math.max(line, 1), doc.lines)).from;
    this.view.dispatch({ selection: { anchor: from }, effects: EditorView.scrollIntoView(from, { y: 'center' }) });
    this.view.focus();
  }

  // While a program runs its text must stay as loaded.
  setEditable(on) {
    this.view.dispatch({
      effects: this.editable.reconfigure(on ? [] : [EditorState.readOnly.of(true), EditorView.editable.of(false)]),
    });
  }
}

// The line numbers of breakpoint lines get a class of their own.
function markNumbers(state) {
  const marks = [];
  state.field(breakpoints).between(0, state.doc.length, (from) => {
    marks.push(numberMark.range(from));
  });
  return RangeSet.of(marks);
}

import { useEffect, useRef, useState } from 'react';
import { CrossIcon } from '../../components/icons';
import { detach } from '../../lib/flow';
import { panelActions, usePanelStore } from '../../store/panelStore';
import { createSnippet, updateSnippet } from './api';

interface SnippetEditorProps {
  onSaved: () => void;
}

export function SnippetEditor({ onSaved }: SnippetEditorProps) {
  const editingSnippet = usePanelStore((s) => s.editingSnippet);
  const [title, setTitle] = useState('');
  const [content, setContent] = useState('');
  const [category, setCategory] = useState('');
  const titleRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    setTitle(editingSnippet?.title ?? '');
    setContent(editingSnippet?.content ?? '');
    setCategory(editingSnippet?.category ?? '');
  }, [editingSnippet]);

  useEffect(() => {
    titleRef.current?.focus();
  }, []);

  const complete = title.trim() !== '' && content.trim() !== '';
  const close = () => panelActions().setShowSnippetEditor(false);

  const save = () => {
    if (!complete) return;
    // Title and content are kept exactly as typed; an empty category is none.
    const chosenCategory = category !== '' ? category : undefined;
    const stored = editingSnippet
      ? updateSnippet(editingSnippet.id, title, content, chosenCategory)
      : createSnippet(title, content, chosenCategory);
    detach(
      stored.then(() => {
        close();
        onSaved();
      }),
    );
  };

  return (
    <div className="overlay editor-overlay panel-animate">
      <div className="overlay-header">
        <span className="overlay-title">{editingSnippet ? 'Edit Snippet' : 'New Snippet'}</span>
        <button type="button" className="close-btn" aria-label="Close editor" onClick={close}>
          <CrossIcon size={16} className="icon-sm" />
        </button>
      </div>
      <div className="editor-body">
        <div className="field">
          <label className="field-label" htmlFor="snippet-title">
            Title
          </label>
          <input
            ref={titleRef}
            id="snippet-title"
            name="title"
            type="text"
            className="input-field"
            placeholder="Snippet title…"
            autoComplete="off"
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
        </div>
        <div className="field field-grow">
          <label className="field-label" htmlFor="snippet-content">
            Content
          </label>
          <textarea
            id="snippet-content"
            name="content"
            className="input-field content-field"
            placeholder="Paste or type content here…"
            value={content}
            onChange={(event) => setContent(event.target.value)}
          />
        </div>
        <div className="field">
          <label className="field-label" htmlFor="snippet-category">
            Category (optional)
          </label>
          <input
            id="snippet-category"
            name="category"
            type="text"
            className="input-field"
            placeholder="e.g. Code, Address, Email"
            autoComplete="off"
            value={category}
            onChange={(event) => setCategory(event.target.value)}
          />
        </div>
      </div>
      <div className="editor-footer">
        <button type="button" className="editor-btn cancel-btn" onClick={close}>
          Cancel
        </button>
        <button type="button" className="editor-btn save-btn" disabled={!complete} onClick={save}>
          Save
        </button>
      </div>
    </div>
  );
}

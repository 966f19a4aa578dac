import type { ReactNode } from 'react';

interface EmptyStateProps {
  icon: ReactNode;
  text: string;
  children?: ReactNode;
}

/** The centred icon and line a list shows when it has no rows. */
export function EmptyState({ icon, text, children }: EmptyStateProps) {
  return (
    <div className="empty-state">
      <span className="empty-state-icon">{icon}</span>
      <p className="empty-state-text">{text}</p>
      {children}
    </div>
  );
}

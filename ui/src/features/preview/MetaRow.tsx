interface MetaRowProps {
  label: string;
  value: string;
}

export function MetaRow({ label, value }: MetaRowProps) {
  return (
    <div className="meta-row">
      <span className="meta-label">{`${label}:`}</span>
      <span className="meta-value">{value}</span>
    </div>
  );
}

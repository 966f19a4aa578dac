export function App() {
  return <div className="panel" />;
}

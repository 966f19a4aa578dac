import { PanelShell } from './PanelShell';

export function App() {
  return <PanelShell />;
}

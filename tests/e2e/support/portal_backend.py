#!/usr/bin/python3
"""A desktop portal backend of the test suites, for the real xdg-desktop-portal.

Implements org.freedesktop.impl.portal.GlobalShortcuts and
org.freedesktop.impl.portal.RemoteDesktop (a keyboard only) on the session
bus under the name given as the first argument, and logs on stdout, a line
each:
  ready
  CreateSession SESSION_HANDLE
  BindShortcuts SESSION_HANDLE ID PREFERRED_TRIGGER
  SessionClosed SESSION_HANDLE
  RemoteDesktop.CreateSession SESSION_HANDLE
  RemoteDesktop.SelectDevices types=N persist_mode=N restore_token=yes|no
  RemoteDesktop.Start
  Keysym HEX 1|0
Reads commands on stdin, a line each:
  activate ID      sends Activated for the newest session
At the end of stdin it closes its sessions and leaves.
"""
import sys
import time

import gi

gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib  # noqa: E402

INTERFACES = '''
<node>
  <interface name="org.freedesktop.impl.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <signal name="ShortcutsChanged">
      <arg type="o" name="session_handle"/>
      <arg type="a(sa{sv})" name="shortcuts"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.impl.portal.RemoteDesktop">
    <method name="CreateSession">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="SelectDevices">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="handle" direction="in"/>
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="app_id" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="u" name="response" direction="out"/>
      <arg type="a{sv}" name="results" direction="out"/>
    </method>
    <method name="NotifyKeyboardKeycode">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="i" name="keycode" direction="in"/>
      <arg type="u" name="state" direction="in"/>
    </method>
    <method name="NotifyKeyboardKeysym">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="i" name="keysym" direction="in"/>
      <arg type="u" name="state" direction="in"/>
    </method>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.impl.portal.Session">
    <method name="Close"/>
    <signal name="Closed"/>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
'''
PATH = '/org/freedesktop/portal/desktop'
node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
shortcuts_interface = node.lookup_interface('org.freedesktop.impl.portal.GlobalShortcuts')
session_interface = node.lookup_interface('org.freedesktop.impl.portal.Session')
remote_interface = node.lookup_interface('org.freedesktop.impl.portal.RemoteDesktop')
connection = None
sessions = []
session_objects = {}


def say(line):
    print(line, flush=True)


def describe(trigger):
    # What a desktop reports back: its own words for the trigger.
    return trigger.replace('LOGO', 'Meta').replace('+v', '+V') if trigger else ''


def on_session_call(conn, sender, path, interface, method, params, invocation):
    if method == 'Close':
        say(f'SessionClosed {path}')
        conn.unregister_object(session_objects.pop(path))
        if path in sessions:
            sessions.remove(path)
    invocation.return_value(None)


def on_call(conn, sender, path, interface, method, params, invocation):
    if method == 'CreateSession':
        handle, session, app_id, options = params.unpack()
        session_objects[session] = conn.register_object(session, session_interface, on_session_call,
                                                        lambda *a: GLib.Variant('u', 1), None)
        sessions.append(session)
        say(f'CreateSession {session}')
        # The portal of Debian 12 passes on the session's shortcuts.
        invocation.return_value(GLib.Variant('(ua{sv})', (0, {'shortcuts': GLib.Variant('a(sa{sv})', [])})))
    elif method == 'BindShortcuts':
        handle, session, shortcuts, parent, options = params.unpack()
        bound = []
        for shortcut_id, properties in shortcuts:
            trigger = properties.get('preferred_trigger', '')
            say(f'BindShortcuts {session} {shortcut_id} {trigger}')
            bound.append((shortcut_id, {
                'description': GLib.Variant('s', properties.get('description', '')),
                'trigger_description': GLib.Variant('s', describe(trigger)),
            }))
        invocation.return_value(GLib.Variant('(ua{sv})', (0, {'shortcuts': GLib.Variant('a(sa{sv})', bound)})))
    elif method == 'ListShortcuts':
        invocation.return_value(GLib.Variant('(ua{sv})', (0, {})))


def on_remote_call(conn, sender, path, interface, method, params, invocation):
    if method == 'CreateSession':
        handle, session, app_id, options = params.unpack()
        session_objects[session] = conn.register_object(session, session_interface, on_session_call,
                                                        lambda *a: GLib.Variant('u', 1), None)
        say(f'RemoteDesktop.CreateSession {session}')
        invocation.return_value(GLib.Variant('(ua{sv})', (0, {})))
    elif method == 'SelectDevices':
        handle, session, app_id, options = params.unpack()
        say(f"RemoteDesktop.SelectDevices types={options.get('types')} persist_mode={options.get('persist_mode')} "
            f"restore_token={'yes' if options.get('restore_token') or options.get('restore_data') else 'no'}")
        invocation.return_value(GLib.Variant('(ua{sv})', (0, {})))
    elif method == 'Start':
        say('RemoteDesktop.Start')
        invocation.return_value(GLib.Variant('(ua{sv})', (0, {
            'devices': GLib.Variant('u', 1),
            'persist_mode': GLib.Variant('u', 2),
            'restore_data': GLib.Variant('(suv)', ('orvanetest', 1, GLib.Variant('s', 'keyboard'))),
        })))
    elif method in ('NotifyKeyboardKeysym', 'NotifyKeyboardKeycode'):
        session, options, key, state = params.unpack()
        say(f"{'Keysym' if method.endswith('Keysym') else 'Keycode'} {key:#x} {state}")
        invocation.return_value(None)


def remote_property(conn, sender, path, interface, name):
    return GLib.Variant('u', 1 if name == 'AvailableDeviceTypes' else 2)


def on_stdin(channel, condition):
    line = channel.readline()
    if not line:
        # Shutting down, as a desktop's service does: its sessions end.
        for session in list(session_objects):
            connection.emit_signal(None, session, 'org.freedesktop.impl.portal.Session', 'Closed', None)
        connection.flush_sync(None)
        say('closed')
        loop.quit()
        return False
    words = line.split()
    if words and words[0] == 'activate' and sessions:
        shortcut_id = words[1] if len(words) > 1 else 'toggle'
        stamp = int(time.monotonic() * 1000)
        for signal in ('Activated', 'Deactivated'):
            connection.emit_signal(None, PATH, 'org.freedesktop.impl.portal.GlobalShortcuts', signal,
                                   GLib.Variant('(osta{sv})', (sessions[-1], shortcut_id, stamp, {})))
        say(f'sent {shortcut_id}')
    return True


def on_bus(conn, name):
    global connection
    connection = conn
    conn.register_object(PATH, shortcuts_interface, on_call, lambda *a: GLib.Variant('u', 1), None)
    conn.register_object(PATH, remote_interface, on_remote_call, remote_property, None)


def on_name(conn, name):
    say('ready')


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, sys.argv[1], Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 lambda *a: (say('name lost'), loop.quit()))
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
loop.run()

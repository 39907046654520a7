#!/usr/bin/env bash
# Starts an unlocked gnome-keyring on the current session bus with a throwaway home, then runs the command.
set -euo pipefail
export HOME="$(mktemp -d)"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
# An empty password creates no login keyring, which leaves no default collection; storing there would then
# need a creation prompt, and there is no display to show one.
eval "$(printf 'throwaway' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
set +e
"$@"
status=$?
rm -rf "$HOME"
exit $status

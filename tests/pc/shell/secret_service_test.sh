#!/bin/sh
# Checks the proxy password against a real Secret Service: a private session
# bus with an unlocked GNOME keyring, then no session bus at all.
#   secret_service_test.sh PROBE
set -eu
probe=$1

for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        if [ "${CI:-}" = true ]; then
            echo "missing $tool" >&2
            exit 1
        fi
        echo "skipped: missing $tool"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# With a keyring: the saved password is what secret-tool finds and what a new
# process loads, and the settings file holds none of it.
dbus-run-session -- sh -eu -c '
    probe=$1 work=$2
    printf kd-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    test "$("$probe" save "$work/keyring.conf" "Kr8-secret")" = Kr8-secret
    test "$(secret-tool lookup application KD700PCSW key Proxy/Password)" = Kr8-secret
    test "$("$probe" load "$work/keyring.conf")" = Kr8-secret
    ! grep -q Kr8 "$work/keyring.conf"
    grep -q "^Password=$" "$work/keyring.conf"
' sh "$probe" "$work"

# Without a session bus: the password serves the process that saved it, the
# file holds none of it and a new process finds nothing.
unset DISPLAY
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
test "$("$probe" save "$work/nobus.conf" "Nb5-secret")" = Nb5-secret
! grep -q Nb5 "$work/nobus.conf"
grep -q "^Password=$" "$work/nobus.conf"
test "$("$probe" load "$work/nobus.conf")" = ""
echo passed

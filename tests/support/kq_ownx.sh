# A virtual X server of the caller's own (Debian's xvfb), for the window tests' scripts to source.
# The server picks a free display itself and says which through -displayfd, so no other run can
# be on it (xvfb-run -a looks for a free number first and starts its server after: two runs looking
# at once, two builds' tests say, could take the same one). As xvfb-run's, the server takes only
# clients that hold its cookie (Debian's xauth), made afresh. It does not reset when its last
# client leaves: a client connecting during the reset, the next test's window, had its connection
# dropped, and SDL then fell back to a driver that shows nothing.
#   ownx_run <width>x<height>x<depth> <command> [<argument>...]
# runs the command with DISPLAY set to a fresh server of that screen and returns its status; the
# server ends with it.
ownx_run() {
    ownx_screen=$1
    shift
    ownx_dir=$(mktemp -d)
    ownx_cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    touch "$ownx_dir/server" "$ownx_dir/client"
    # The server takes every cookie of its file, whatever display the entry names.
    xauth -q -f "$ownx_dir/server" add :0 . "$ownx_cookie"
    Xvfb -displayfd 3 -auth "$ownx_dir/server" -noreset -screen 0 "$ownx_screen" -nolisten tcp 3>"$ownx_dir/display" \
        >"$ownx_dir/log" 2>&1 &
    ownx_pid=$!
    # The number comes in one write once the server takes connections.
    ownx_waited=0
    while [ ! -s "$ownx_dir/display" ]; do
        if ! kill -0 "$ownx_pid" 2>/dev/null || [ "$ownx_waited" -ge 300 ]; then
            echo "no X server started (Xvfb):"
            cat "$ownx_dir/log"
            kill "$ownx_pid" 2>/dev/null || true
            rm -rf "$ownx_dir"
            return 1
        fi
        sleep 0.1
        ownx_waited=$((ownx_waited + 1))
    done
    ownx_display=":$(cat "$ownx_dir/display")"
    xauth -q -f "$ownx_dir/client" add "$ownx_display" . "$ownx_cookie"
    ownx_status=0
    DISPLAY=$ownx_display XAUTHORITY="$ownx_dir/client" "$@" || ownx_status=$?
    kill "$ownx_pid" 2>/dev/null || true
    wait "$ownx_pid" 2>/dev/null || true
    rm -rf "$ownx_dir"
    return "$ownx_status"
}

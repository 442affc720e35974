# The demo's tour without a display, sourced by scripts/demo once the hospital, vantord, the run
# folder and its quorlin.ini are ready: a private X server, quorlin on it driven with xdotool as
# a user would (log in, a second patient, read a document in the reading pane, then open it in the
# word processor), a screenshot of every step.
# Uses from scripts/demo: run, bin, login; sets xvfb_pid and quorlin_pid, which its exit trap
# stops. Every wait is bounded.

tour_step() {
  echo "demo: $*" >&2
}

tour_fail() {
  "$bin/quorlin-screenshot" "$run/screenshots/failed.png" 2>/dev/null || true
  echo "demo: $* (screen: $run/screenshots/failed.png, quorlin's output: $run/quorlin.log)" >&2
  exit 1
}

# The id of the first visible window whose title matches, within the given seconds.
tour_wait_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    kill -0 "$quorlin_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

tour_focus() {
  local window=$1
  xdotool windowfocus "$window" 2>/dev/null || true
  for _ in $(seq 50); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]] && return 0
    sleep 0.1
  done
}

tour_shot() {
  local name=$1 what=$2 window=${3:-}
  "$bin/quorlin-screenshot" "$run/screenshots/$name.png" ${window:+"$window"} || tour_fail "no screenshot of $what"
  tour_step "  $what: $run/screenshots/$name.png"
}

tour() {
  tour_step "no DISPLAY: the tour runs on a private X server (Xvfb)"
  # -noreset: the server would reset each time its last client (an xdotool call) leaves, and drop
  # quorlin's connection if it came during such a reset.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$run/display" 2>"$run/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$run/display" ]] && break
    sleep 0.1
  done
  [[ -s "$run/display" ]] || tour_fail "Xvfb did not start (see $run/xvfb.log)"
  export DISPLAY=":$(cat "$run/display")"
  export HOME="$run/home" XDG_CACHE_HOME="$run/home/.cache" XDG_CONFIG_HOME="$run/home/.config"
  export XDG_RUNTIME_DIR="$run/home/.runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=xcb

  "$bin/quorlin" >"$run/quorlin.log" 2>&1 &
  quorlin_pid=$!

  local login_window main_window document_window
  login_window=$(tour_wait_window '^用户登录$' 60) || tour_fail "the login dialog did not show"
  tour_shot 1-splash "the splash window 病历阅读 with the login dialog over it"
  tour_focus "$login_window"
  xdotool type --delay 40 "demo"
  tour_shot 2-login "login dialog 用户登录: user $login, any password"
  xdotool key Return

  main_window=$(tour_wait_window '^病历阅读$' 60) || tour_fail "no main window after the login"
  tour_focus "$main_window"
  sleep 1
  tour_step "  logged in: the main window 病历阅读 lists ward 1201 (心血管内科), its first patient shown"
  # Where a user points, in pixels inside the main window (its layout below a menu bar of about
  # 20 pixels): the empty part of the patient list below the ward's beds, and 阅读病历.
  xdotool mousemove --window "$main_window" 170 345 click 1
  xdotool key Down
  sleep 1
  tour_shot 3-main "main window, second patient (bed 2, 李秀英) with the documents of her visit" "$main_window"

  # 阅读病历 reads the document that is current in the record list, the last of the visit, into
  # the reading pane right of the lists.
  xdotool mousemove --window "$main_window" 306 414 click 1
  sleep 3
  tour_shot 4-pane "the document's first page in the reading pane, beside the lists" "$main_window"

  # "用文字处理器打开" at the right end of the pane's bar (the window at its least width with the
  # pane) opens the same document in the program's LibreOffice.
  xdotool mousemove --window "$main_window" 1070 33 click 1
  document_window=$(tour_wait_window 'LibreOffice' 120) || tour_fail "用文字处理器打开 did not open LibreOffice"
  sleep 3
  tour_shot 5-document "用文字处理器打开: the document in LibreOffice: $(xdotool getwindowname "$document_window" 2>/dev/null)"
  tour_step "tour done; the run folder stays for a second look: $run"
}

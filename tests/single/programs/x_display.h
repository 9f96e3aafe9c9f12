// A private X server (Xvfb) for windowed program runs: started on a display
// number it picks itself, with the programs' windows found by their process
// id, their contents read back as pictures, keys typed into them through the
// XTEST extension and a close asked for as a window manager asks it.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/single/programs/pictures.h"

namespace {

// The Xvfb program on the PATH; empty when it is not installed.
inline std::string find_xvfb() {
  const std::string path = tovra::platform::env_var("PATH");
  size_t from = 0;
  while (from <= path.size()) {
    const size_t to = std::min(path.find(':', from), path.size());
    const std::string candidate = path.substr(from, to - from) + "/Xvfb";
    if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
}

// Generous bounds for what a windowed run waits for: on a machine three
// times as busy as it has cores a window can take many seconds to come.
inline constexpr int kWindowWaitMs = 120000;

// Checks `ready` every 50 ms until it holds or `timeout_ms` have passed;
// whether it held.
template <class Ready>
bool wait_until(Ready ready, int timeout_ms) {
  const int64_t give_up = tovra::platform::steady_ms() + timeout_ms;
  for (;;) {
    if (ready()) return true;
    if (tovra::platform::steady_ms() >= give_up) return false;
    tovra::platform::sleep_ms(50);
  }
}

// Whether every pixel of the picture is the same (a window not drawn yet).
inline bool one_colour(const Picture& p) {
  if (p.rgb.size() < 3) return true;
  for (size_t i = 3; i < p.rgb.size(); ++i)
    if (p.rgb[i] != p.rgb[i % 3]) return false;
  return true;
}

class XDisplay {
 public:
  // Starts `xvfb` and connects to it; `ok` tells whether both worked.
  // `screen`: the screen's size and depth, "WxHxD".
  explicit XDisplay(const std::string& xvfb, const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number once it listens.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    // A window that goes away between two requests (the program ended) makes
    // the request fail; Xlib's own handler would end the test process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    dpy_ = XOpenDisplay(name_.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (dpy_ && !XTestQueryExtension(dpy_, &event, &error, &major, &minor)) {
      XCloseDisplay(dpy_);
      dpy_ = nullptr;
    }
  }
  ~XDisplay() {
    if (dpy_) XCloseDisplay(dpy_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return dpy_ != nullptr; }
  const std::string& name() const { return name_; }

  // From now on, the top-level windows mapped on the screen are counted.
  void watch_maps() {
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
  }
  // How many times a top-level window was mapped since watch_maps(): a
  // window that shows, vanishes and shows again counts twice.
  int maps_seen() {
    XSync(dpy_, False);
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      if (e.type == MapNotify) ++maps_;
    }
    return maps_;
  }

  // The mapped top-level window of process `pid`, or 0.
  Window window_of(pid_t pid) {
    const Atom pid_atom = XInternAtom(dpy_, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) found = children[i];
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  // The window of process `pid` once it is mapped, or 0 after `timeout_ms`
  // (or as soon as the process has ended).
  Window wait_window(pid_t pid, int timeout_ms = kWindowWaitMs) {
    Window w = 0;
    wait_until([&] { return (w = window_of(pid)) != 0 || ::kill(pid, 0) != 0 || exited(pid); }, timeout_ms);
    return w;
  }

  // What the window shows once it is drawn and stands still: two captures a
  // moment apart agree and hold more than one colour. Empty after
  // `timeout_ms`.
  Picture wait_drawn(Window w, int timeout_ms = kWindowWaitMs) {
    Picture last, now;
    const bool drawn = wait_until(
        [&] {
          now = capture(w);
          const bool still = !now.rgb.empty() && now.rgb == last.rgb && !one_colour(now);
          last = now;
          return still;
        },
        timeout_ms);
    return drawn ? now : Picture{};
  }

  // What the window shows once it differs from `from` and stands still;
  // empty after `timeout_ms`.
  Picture wait_changed(Window w, const Picture& from, int timeout_ms = kWindowWaitMs) {
    Picture last, now;
    const bool changed = wait_until(
        [&] {
          now = capture(w);
          const bool still = !now.rgb.empty() && now.rgb != from.rgb && now.rgb == last.rgb;
          last = now;
          return still;
        },
        timeout_ms);
    return changed ? now : Picture{};
  }

  // Asks the window to close, again every few seconds while the process
  // runs (a close sent before its event loop runs is lost); the exit code,
  // or -1 when it has not ended after `timeout_ms` (it is then killed).
  int close_and_wait(Window w, pid_t pid, int timeout_ms = kWindowWaitMs) {
    int status = 0;
    bool ended = false;
    int64_t next_close = 0;
    wait_until(
        [&] {
          if (::waitpid(pid, &status, WNOHANG) == pid) return ended = true;
          if (tovra::platform::steady_ms() >= next_close) {
            close(w);
            next_close = tovra::platform::steady_ms() + 5000;
          }
          return false;
        },
        timeout_ms);
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Where the window lies on the screen, and its size; false once it is gone.
  bool geometry(Window w, int& x, int& y, int& width, int& height) {
    XWindowAttributes a;
    Window child = 0;
    if (!XGetWindowAttributes(dpy_, w, &a) ||
        !XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child))
      return false;
    width = a.width;
    height = a.height;
    return true;
  }

  // What the window shows.
  Picture capture(Window w) {
    Picture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a)) return p;
    XImage* img = XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                            ZPixmap);
    if (!img) return p;
    p.width = a.width;
    p.height = a.height;
    p.rgb.reserve(static_cast<size_t>(a.width) * a.height * 3);
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        const unsigned long px = XGetPixel(img, x, y);
        p.rgb += static_cast<char>((px >> 16) & 0xFF);
        p.rgb += static_cast<char>((px >> 8) & 0xFF);
        p.rgb += static_cast<char>(px & 0xFF);
      }
    }
    XDestroyImage(img);
    return p;
  }

  // A press and release of `keysym` with the keyboard focus on `w`.
  void tap(Window w, KeySym keysym) {
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    const KeyCode code = XKeysymToKeycode(dpy_, keysym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XSync(dpy_, False);
    tovra::platform::sleep_ms(60);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
  }

  // The close a window manager sends when the player clicks the close box.
  void close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XSync(dpy_, False);
  }

 private:
  // Whether the child `pid` has ended, without reaping it.
  static bool exited(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* dpy_ = nullptr;
  int maps_ = 0;
};

}  // namespace

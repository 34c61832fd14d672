#include "x11_close.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace koru::testing_x11 {

bool askWindowToClose(const std::string& display, unsigned long window, std::string* error) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        if (error) *error = "libX11 is not installed";
        return false;
    }
    auto openDisplay = reinterpret_cast<::Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<Atom (*)(::Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
    auto sendEvent = reinterpret_cast<Status (*)(::Display*, Window, Bool, long, XEvent*)>(dlsym(lib, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(::Display*)>(dlsym(lib, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(::Display*)>(dlsym(lib, "XCloseDisplay"));
    if (!openDisplay || !internAtom || !sendEvent || !flush || !closeDisplay) {
        if (error) *error = "libX11 lacks a function";
        return false;
    }
    ::Display* d = openDisplay(display.c_str());
    if (!d) {
        if (error) *error = "cannot open display " + display;
        return false;
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = internAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(internAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    bool sent = sendEvent(d, window, False, NoEventMask, &ev) != 0;
    flush(d);
    closeDisplay(d);
    if (!sent && error) *error = "XSendEvent failed";
    return sent;
}

}  // namespace koru::testing_x11

#else  // built without the X11 headers

namespace koru::testing_x11 {

bool askWindowToClose(const std::string&, unsigned long, std::string* error) {
    if (error) *error = "built without the X11 headers";
    return false;
}

}  // namespace koru::testing_x11

#endif

/*
 * Acts as a small X client for a test: each function loads libX11 with dlopen, looks up the Xlib
 * calls it uses, opens its own connection to the named display and closes it before returning a
 * result. One sends a ClientMessage to a window, the other searches the root window's children for
 * a title and returns an id that the first can take. They share no state. Without the X11 headers,
 * stubs with the same signatures report failure.
 */
#include "x11_close.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xatom.h>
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
    // Format 32 makes the receiver read the payload as the longs in data.l: the protocol atom
    // first, then a timestamp.
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(internAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // NoEventMask with propagation off delivers the event to the client that created the window,
    // whatever events it selected. A nonzero status says that Xlib could encode the event, not
    // that the window has closed.
    bool sent = sendEvent(d, window, False, NoEventMask, &ev) != 0;
    flush(d);
    closeDisplay(d);
    if (!sent && error) *error = "XSendEvent failed";
    return sent;
}

unsigned long findWindowNamed(const std::string& display, const std::string& name) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 0;
    auto openDisplay = reinterpret_cast<::Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<Atom (*)(::Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
    auto queryTree = reinterpret_cast<Status (*)(::Display*, Window, Window*, Window*, Window**, unsigned*)>(
        dlsym(lib, "XQueryTree"));
    auto getProperty = reinterpret_cast<int (*)(::Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                                unsigned long*, unsigned long*, unsigned char**)>(
        dlsym(lib, "XGetWindowProperty"));
    auto attributes = reinterpret_cast<Status (*)(::Display*, Window, XWindowAttributes*)>(
        dlsym(lib, "XGetWindowAttributes"));
    auto xfree = reinterpret_cast<int (*)(void*)>(dlsym(lib, "XFree"));
    auto closeDisplay = reinterpret_cast<int (*)(::Display*)>(dlsym(lib, "XCloseDisplay"));
    if (!openDisplay || !internAtom || !queryTree || !getProperty || !attributes || !xfree || !closeDisplay)
        return 0;
    ::Display* d = openDisplay(display.c_str());
    if (!d) return 0;
    // The name as a desktop shows it: _NET_WM_NAME (UTF-8), else WM_NAME.
    const Atom nameAtoms[] = {internAtom(d, "_NET_WM_NAME", False), XA_WM_NAME};
    // Returns the first of the two properties that holds non-empty 8-bit text, or an empty string.
    // The read length of 1024 counts 32-bit units, so at most 4096 bytes of a title are compared.
    auto windowName = [&](Window w) {
        for (Atom atom : nameAtoms) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (getProperty(d, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
                    Success &&
                data) {
                std::string text(reinterpret_cast<char*>(data), items);
                // Freed before the format test, so a property that is rejected is released too;
                // text already holds a copy.
                xfree(data);
                if (format == 8 && !text.empty()) return text;
            }
        }
        return std::string();
    };
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (queryTree(d, root, &root, &parent, &children, &count)) {
        // XQueryTree lists children from the bottom of the stack up, so with duplicate names the
        // lowest viewable window wins.
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a{};
            if (windowName(children[i]) == name && attributes(d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
        }
        if (children) xfree(children);
    }
    closeDisplay(d);
    return found;
}

}  // namespace koru::testing_x11

#else  // built without the X11 headers

namespace koru::testing_x11 {

bool askWindowToClose(const std::string&, unsigned long, std::string* error) {
    if (error) *error = "built without the X11 headers";
    return false;
}

// Zero is the same answer as for no match, so callers need no separate case.
unsigned long findWindowNamed(const std::string&, const std::string&) { return 0; }

}  // namespace koru::testing_x11

#endif

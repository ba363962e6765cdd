// New top-level client windows on X11: _NET_CLIENT_LIST changes when a window manager
// keeps it, mapped children of the root window when none does. The window's process
// comes from _NET_WM_PID, else from the X resource extension's client ids.
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>

#include "platform/system/window_watcher.h"

// Xlib last: its macros (Status, Bool) break Qt headers included after it.
#include <X11/Xatom.h>

#include "platform/system/x11_replies.h"

// The request record of XResQueryClientIds (its third parameter), named after what it asks.
template <typename R, typename... A>
std::tuple<A...> ParametersOf(R (*)(A...));
using ClientIdQuery =
    std::remove_pointer_t<std::tuple_element_t<2, decltype(ParametersOf(&XResQueryClientIds))>>;
namespace plat {
namespace {

class X11WindowWatcher final : public WindowWatcher {
public:
    explicit X11WindowWatcher(QByteArray displayName) : displayName_(std::move(displayName)) {}
    ~X11WindowWatcher() override { Stop(); }

    bool Start(Handler handler) override {
        Stop();
        display_ = XOpenDisplay(displayName_.constData());
        if (display_ == nullptr)
            return false;
        handler_ = std::move(handler);
        root_ = DefaultRootWindow(display_);
        // False creates a name the server does not know yet, so the atom also matches a window
        // manager started later.
        clientList_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        wmPid_ = XInternAtom(display_, "_NET_WM_PID", False);
        int event = 0, error = 0;
        hasXRes_ = XResQueryExtension(display_, &event, &error) != 0;
        // Events are asked for before the snapshot is taken. The other way round, a window
        // appearing in between would be in neither.
        XSelectInput(display_, root_, PropertyChangeMask | SubstructureNotifyMask);
        // What exists already is no new program.
        for (Window w : ClientList())
            known_.insert(w);
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) {
            // Covers windows that no client list names, as when no window manager runs.
            for (unsigned int i = 0; i < count; ++i)
                known_.insert(children[i]);
            XFree(children);
        }
        XFlush(display_);
        notifier_ =
            std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });
        // Events read along with the replies above are queued already.
        QTimer::singleShot(0, notifier_.get(), [this] { Drain(); });
        return true;
    }
    void Stop() override {
        // Goes first: it watches the socket that closing the display shuts, and its end also
        // cancels a Drain still waiting on the zero timer.
        notifier_.reset();
        if (display_ != nullptr)
            XCloseDisplay(display_);
        display_ = nullptr;
        handler_ = nullptr;
        known_.clear();
    }
    bool Running() const override { return display_ != nullptr; }
    QString Name() const override {
        return QStringLiteral("X11 client windows on %1").arg(QString::fromLocal8Bit(displayName_));
    }

private:
    std::vector<Window> ClientList() {
        std::vector<Window> out;
        X11PropertyReply reply;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, root_, clientList_, 0, 1 << 16, False, XA_WINDOW,
                               &reply.type, &reply.format, &reply.count, &after,
                               &data) == Success &&
            data != nullptr) {
            reply.data = data;
            out = ClientListOfReply(reply);
            XFree(data);
        }
        return out;
    }

    int64_t PidOf(Window w) {
        X11PropertyReply reply;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        int64_t pid = 0;
        if (XGetWindowProperty(display_, w, wmPid_, 0, 1, False, XA_CARDINAL, &reply.type,
                               &reply.format, &reply.count, &after, &data) == Success &&
            data != nullptr) {
            reply.data = data;
            pid = PidOfReply(reply);
            XFree(data);
        }
        if (pid > 0 || !hasXRes_)
            return pid;
        ClientIdQuery query{w, XRES_CLIENT_ID_PID_MASK};
        long n = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds(display_, 1, &query, &n, &values) == Success) {
            pid = PidOfClientIds(values, n);
            XResClientIdsDestroy(n, values);
        }
        return pid;
    }

    // Marks the window as seen before asking about it, so one without a readable process is not
    // looked up again at every list change.
    void Consider(Window w) {
        if (!known_.insert(w).second)
            return;
        const int64_t pid = PidOf(w);
        if (pid <= 0 || pid == ::getpid())
            return;
        const QString program = ProgramOfProcess(pid);
        if (!program.isEmpty() && handler_)
            handler_(NewProgram{pid, static_cast<uint64_t>(w), program});
    }

    static int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

    void Drain() {
        if (display_ == nullptr)
            return;
        // A window may be gone by the time its properties are asked for.
        auto* previous = XSetErrorHandler(IgnoreErrors);
        // Replies read while asking for properties (and the sync at the end) can queue
        // events the socket will not announce again: go on until none is left.
        do {
            std::vector<Window> fresh;
            // XPending is checked first because XNextEvent would block the UI thread on an empty
            // queue.
            while (XPending(display_) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == PropertyNotify && e.xproperty.atom == clientList_) {
                    // The property brings the whole list, not the change; Consider sorts out the
                    // known ones.
                    for (Window w : ClientList())
                        fresh.push_back(w);
                } else if (e.type == MapNotify && e.xmap.event == root_ &&
                           !e.xmap.override_redirect) {
                    // Override-redirect windows, such as menus and tooltips, are left out by the
                    // test above.
                    fresh.push_back(e.xmap.window);
                } else if (e.type == DestroyNotify) {
                    // The server can give the id to a new window later, which then has to count as
                    // unseen.
                    known_.erase(e.xdestroywindow.window);
                }
            }
            for (Window w : fresh)
                Consider(w);
            // Brings in the errors of requests already sent while they are still ignored; the
            // error handler is process-wide and is put back below.
            XSync(display_, False);
        } while (XQLength(display_) > 0);
        XSetErrorHandler(previous);
    }

    QByteArray displayName_;
    Display* display_ = nullptr;
    Window root_ = 0;
    Atom clientList_ = 0;
    Atom wmPid_ = 0;
    bool hasXRes_ = false;
    Handler handler_;
    std::set<Window> known_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

// Opens the display once just to learn whether it can be reached, and returns null if not. The
// watcher opens its own connection in Start.
std::unique_ptr<WindowWatcher> MakeX11WindowWatcher(const QString& displayName) {
    const QByteArray name = displayName.toLocal8Bit();
    Display* probe = XOpenDisplay(name.constData());
    if (probe == nullptr)
        return nullptr;
    XCloseDisplay(probe);
    return std::make_unique<X11WindowWatcher>(name);
}

}  // namespace plat

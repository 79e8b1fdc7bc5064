/*
 * Wraps one Xlib connection for the host check. capture reads root-window pixels with XGetImage
 * and turns each pixel into RGB through the image's channel masks. The input methods fake pointer
 * and key events with XTest and end with XSync. The window lookups walk the tree with XQueryTree
 * and read _NET_WM_PID. Methods return empty values or do nothing when the display failed to open,
 * and the two free functions compare captures pixel by pixel.
 */
#include "X11Desktop.h"

#include <X11Atoms.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <set>

struct X11Desktop::Connection
{
    Display* display = nullptr;
    Window root = 0;
};

X11Desktop::X11Desktop() : connection(std::make_unique<Connection>())
{
    connection->display = XOpenDisplay(nullptr);
    // XOpenDisplay(nullptr) uses the DISPLAY environment variable; when it fails the display stays
    // null, isOpen is false and the atoms are not interned.
    if (connection->display == nullptr)
        return;
    connection->root = DefaultRootWindow(connection->display);
    x11_atoms::internWindowManagerAtoms();
}

X11Desktop::~X11Desktop()
{
    if (connection->display != nullptr)
        XCloseDisplay(connection->display);
}

bool X11Desktop::isOpen() const { return connection->display != nullptr; }

void X11Desktop::sync() const
{
    if (isOpen())
        XSync(connection->display, False);
}

juce::Rectangle<int> X11Desktop::screenBounds() const
{
    if (! isOpen())
        return {};
    const int screen = DefaultScreen(connection->display);
    return { 0, 0, DisplayWidth(connection->display, screen), DisplayHeight(connection->display, screen) };
}

juce::Image X11Desktop::capture(juce::Rectangle<int> screenArea) const
{
    // XGetImage fails for an area outside the root window, so the area is clipped to the screen
    // first; an area wholly off screen, or a closed display whose bounds are empty, gives an empty
    // image.
    const auto area = screenArea.getIntersection(screenBounds());
    if (area.isEmpty())
        return {};
    XImage* shot = XGetImage(connection->display, connection->root, area.getX(), area.getY(),
                             static_cast<unsigned int>(area.getWidth()), static_cast<unsigned int>(area.getHeight()),
                             AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};

    // Xvfb at depth 24 stores TrueColor pixels; the masks say where each channel sits.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        // A zero mask has no set bit, and the shift loop below would not end.
        if (mask == 0)
            return static_cast<juce::uint8>(0);
        int shift = 0;
        // The shift is the mask's lowest set bit and maximum is the channel's top value: mask
        // 0xff0000 gives shift 16 and maximum 255, so 0x80 stays 128; a 5-bit mask 0xf800 gives
        // shift 11 and maximum 31, so 31 becomes 255.
        while (((mask >> shift) & 1UL) == 0)
            ++shift;
        const unsigned long maximum = mask >> shift;
        return static_cast<juce::uint8>(((pixel & mask) >> shift) * 255UL / maximum);
    };

    // Every pixel is written below, so the image is not cleared first.
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.setPixelAt(x, y, juce::Colour(channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                                                channel(pixel, shot->blue_mask)));
        }
    XDestroyImage(shot);
    return image;
}

void X11Desktop::click(juce::Point<int> screenPosition) const
{
    if (! isOpen())
        return;
    Display* display = connection->display;
    // The move and the press carry no delay; the last XTest argument is a delay in milliseconds.
    XTestFakeMotionEvent(display, DefaultScreen(display), screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    // A press and a release in the same instant can be merged away by a toolkit that tracks the pointer.
    XTestFakeButtonEvent(display, Button1, False, 60);
    // Waits until the server has handled the faked events; the window receiving them may still be
    // handling them.
    XSync(display, False);
}

void X11Desktop::rightClick(juce::Point<int> screenPosition) const
{
    if (! isOpen())
        return;
    Display* display = connection->display;
    XTestFakeMotionEvent(display, DefaultScreen(display), screenPosition.x, screenPosition.y, CurrentTime);
    XTestFakeButtonEvent(display, Button3, True, CurrentTime);
    XTestFakeButtonEvent(display, Button3, False, 60);
    XSync(display, False);
}

void X11Desktop::drag(juce::Point<int> from, juce::Point<int> to, int steps) const
{
    if (! isOpen())
        return;
    Display* display = connection->display;
    const int screen = DefaultScreen(display);
    XTestFakeMotionEvent(display, screen, from.x, from.y, CurrentTime);
    // The press comes 30 ms after the move, and each step comes 30 ms after the last.
    XTestFakeButtonEvent(display, Button1, True, 30);
    for (int step = 1; step <= steps; ++step)
    {
        // Each step is a rounded fraction of the way: from (0,0) to (100,0) in 4 steps gives x 25,
        // 50, 75 and 100, so the last lands on to. With steps of 0 or less no move is made and the
        // button is released where it was pressed.
        const auto at = from + ((to - from).toFloat() * ((float) step / (float) steps)).roundToInt();
        XTestFakeMotionEvent(display, screen, at.x, at.y, 30);
    }
    XTestFakeButtonEvent(display, Button1, False, 60);
    XSync(display, False);
}

void X11Desktop::pressKey(unsigned long keysym, bool control, bool shift) const
{
    if (! isOpen())
        return;
    Display* display = connection->display;
    const auto code = XKeysymToKeycode(display, static_cast<KeySym>(keysym));
    const auto controlCode = XKeysymToKeycode(display, XK_Control_L);
    const auto shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    // A keysym with no key on the current keymap gives keycode 0, and then no event is sent.
    if (code == 0)
        return;
    // Modifiers go down before the key and come up after it in reverse order, 20 ms apart.
    if (control)
        XTestFakeKeyEvent(display, controlCode, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, 20);
    XTestFakeKeyEvent(display, code, True, 20);
    XTestFakeKeyEvent(display, code, False, 40);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, 20);
    if (control)
        XTestFakeKeyEvent(display, controlCode, False, 20);
    XSync(display, False);
}

void X11Desktop::type(const juce::String& text) const
{
    for (const auto character : text)
    {
        // Case is read before lowering. Letters are sent as their lowercase keysym with Shift,
        // since printable Latin-1 keysyms equal their character codes: 'A' becomes XK_a with
        // Shift, and '5' becomes XK_5.
        const bool upper = juce::CharacterFunctions::isUpperCase(character);
        unsigned long keysym = 0;
        switch (character)
        {
            case ' ': keysym = XK_space; break;
            case '.': keysym = XK_period; break;
            case '-': keysym = XK_minus; break;
            case '_': keysym = XK_underscore; break;
            default: keysym = static_cast<unsigned long>(juce::CharacterFunctions::toLowerCase(character)); break;
        }
        // The underscore sits on the minus key with Shift on a US layout.
        pressKey(keysym == XK_underscore ? XK_minus : keysym, false, upper || keysym == XK_underscore);
    }
}

void X11Desktop::moveMouse(juce::Point<int> screenPosition) const
{
    if (! isOpen())
        return;
    Display* display = connection->display;
    XTestFakeMotionEvent(display, DefaultScreen(display), screenPosition.x, screenPosition.y, CurrentTime);
    XSync(display, False);
}

// Depth-first over viewable windows only: a child that is not viewable is skipped with its whole
// subtree. The first window found at a new greatest depth wins, so with A above A1 and B above B1
// the answer is A1. With no viewable child, the given window itself is returned.
unsigned long X11Desktop::deepestChild(unsigned long window) const
{
    if (! isOpen() || window == 0)
        return 0;
    Display* display = connection->display;

    Window deepest = static_cast<Window>(window);
    int deepestLevel = 0;
    std::function<void(Window, int)> visit = [&](Window parent, int level) {
        Window rootReturn = 0, parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (level + 1 > deepestLevel)
            {
                deepest = children[i];
                deepestLevel = level + 1;
            }
            visit(children[i], level + 1);
        }
        // Freed only after every child has been visited, since the loop reads from this list.
        if (children != nullptr)
            XFree(children);
    };
    visit(static_cast<Window>(window), 0);
    return static_cast<unsigned long>(deepest);
}

juce::Rectangle<int> X11Desktop::deepestChildBounds(unsigned long window) const
{
    const auto deepest = static_cast<Window>(deepestChild(window));
    // 0 comes back only for a closed display or window 0.
    if (deepest == 0)
        return {};
    Display* display = connection->display;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, deepest, &attributes) == 0)
        return {};
    int screenX = 0, screenY = 0;
    Window unused = 0;
    // attributes.x and y are relative to the parent, so the window's origin is translated into
    // root coordinates instead.
    XTranslateCoordinates(display, deepest, connection->root, 0, 0, &screenX, &screenY, &unused);
    return { screenX, screenY, attributes.width, attributes.height };
}

juce::Rectangle<int> X11Desktop::topLevelWindowOf(pid_t process) const
{
    if (! isOpen())
        return {};
    Display* display = connection->display;
    // Interned with only-if-exists off, so the lookup works even if no client has used the atom
    // yet.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are examined, so only windows placed straight on the root
    // can match.
    if (XQueryTree(display, connection->root, &rootReturn, &parentReturn, &children, &count) == 0)
        return {};

    juce::Rectangle<int> largest;
    for (unsigned int i = 0; i < count; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &remaining, &data) != Success)
            continue;
        // A window without the property gives no item, so ours is false. Xlib hands format-32
        // items back as longs, hence the unsigned long read.
        const bool ours = data != nullptr && items == 1 && format == 32
                          && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == process;
        if (data != nullptr)
            XFree(data);

        XWindowAttributes attributes {};
        if (! ours || XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // As a direct child of the root, its x and y are already screen coordinates.
        const juce::Rectangle<int> bounds(attributes.x, attributes.y, attributes.width, attributes.height);
        // The largest area wins and a tie keeps the earlier window; with no match the empty
        // rectangle is returned.
        if (bounds.getWidth() * bounds.getHeight() > largest.getWidth() * largest.getHeight())
            largest = bounds;
    }
    if (children != nullptr)
        XFree(children);
    return largest;
}

int countDistinctColours(const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<juce::uint32> colours;
    // Only the part of area inside the image is counted; an area wholly outside gives 0.
    const auto clipped = area.getIntersection(image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            colours.insert(image.getPixelAt(x, y).getARGB());
    return static_cast<int>(colours.size());
}

int countDifferingPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Clipped to both images, so captures of different sizes are compared only where they overlap.
    area = area.getIntersection(a.getBounds()).getIntersection(b.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return count;
}

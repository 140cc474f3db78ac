/*
 * An input stream placed between a connection's input and libsoup. It gives out the bytes that
 * came along with the handshake reply, then reads from its base stream, and runs everything
 * through cWebSocketFrames, so that a message over the limit ends in an error. Non-blocking reads
 * also use up a budget, which CreateSource renews, so that a busy connection lets the main context
 * serve others. Once the stream is cut, reads report its end.
 */
#include "WebSocketInput.h"

#include "WebSocketFrames.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Bytes given between two waits for input: a few of the largest messages
// a real server sends, so that a busy connection still shares the context
// (a budget of the smallest messages takes a few milliseconds to handle).
constexpr gsize kBudget = 16 * 1024;

} // namespace

// Outside the anonymous namespace: the stream object holds it.
struct UnitWebSocketInputState
{
    explicit UnitWebSocketInputState(guint64 maxMessage) : frames(maxMessage) {}

    cWebSocketFrames frames;
    // Bytes received before this stream existed; an own reference, or null. headTaken counts how
    // many have been given out.
    GBytes* head = nullptr;
    gsize headTaken = 0;
    gsize budget = kBudget;
    bool cut = false;
};

// GObject allocates the instance without running C++ constructors, so the C++ state sits behind a
// pointer.
struct _UnitWebSocketInput
{
    GFilterInputStream parent;
    UnitWebSocketInputState* state;
};

static void unit_web_socket_input_pollable_init(GPollableInputStreamInterface* iface, gpointer);

G_DEFINE_TYPE_WITH_CODE(UnitWebSocketInput, unit_web_socket_input, G_TYPE_FILTER_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, unit_web_socket_input_pollable_init))

namespace {

UnitWebSocketInputState& State(gpointer stream)
{
    return *UNIT_WEB_SOCKET_INPUT(stream)->state;
}

GInputStream* Base(gpointer stream)
{
    return g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
}

gsize HeadLeft(const UnitWebSocketInputState& s)
{
    return s.head != nullptr ? g_bytes_get_size(s.head) - s.headTaken : 0;
}

// Called only while HeadLeft is above 0, so head is not null. A head of 50 bytes read 20 at a time
// gives 20, 20 and 10.
gssize TakeHead(UnitWebSocketInputState& s, void* buffer, gsize count)
{
    const gsize n = std::min(count, HeadLeft(s));
    std::memcpy(buffer, static_cast<const char*>(g_bytes_get_data(s.head, nullptr)) + s.headTaken, n);
    s.headTaken += n;
    return static_cast<gssize>(n);
}

// Bytes read (n > 0) pass the frames; false with error set when a message
// went past the bound.
bool Passed(UnitWebSocketInputState& s, const void* buffer, gssize n, GError** error)
{
    // 0 or less is the end of the stream or an error already set by the read, and there is nothing
    // to count.
    if (n <= 0 || s.frames.Pass(static_cast<const uint8_t*>(buffer), static_cast<size_t>(n)))
        return true;
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "WebSocket message of more than %" G_GUINT64_FORMAT
                " bytes", s.frames.MessageBytes());
    return false;
}

// Repeats the error on each read after an overflow, so that nothing past the refused header is
// given out.
bool Refused(const UnitWebSocketInputState& s, GError** error)
{
    if (!s.frames.Overflowed())
        return false;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "WebSocket message too large");
    return true;
}

// The blocking read, which takes no budget. One call serves either the head or the base stream, so
// it can return less than count while the head runs out.
gssize Read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    UnitWebSocketInputState& s = State(stream);
    if (Refused(s, error))
        return -1;
    if (s.cut)
        return 0;
    const gssize n = HeadLeft(s) > 0 ? TakeHead(s, buffer, count)
                                     : g_input_stream_read(Base(stream), buffer, count, cancellable, error);
    return Passed(s, buffer, n, error) ? n : -1;
}

gssize ReadNonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error)
{
    UnitWebSocketInputState& s = State(stream);
    if (Refused(s, error))
        return -1;
    if (s.cut)
        return 0;
    // Tells the reader to wait for a source although bytes may be there; making that source
    // refills the budget.
    if (s.budget == 0) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "the context's turn");
        return -1;
    }
    // From a budget of 16384, a read of 10000 leaves 6384; the next gets no more than that, and
    // the one after it is told to wait.
    count = std::min(count, s.budget);
    const gssize n = HeadLeft(s) > 0 ? TakeHead(s, buffer, count)
                                     : g_pollable_input_stream_read_nonblocking(
                                           G_POLLABLE_INPUT_STREAM(Base(stream)), buffer, count, nullptr, error);
    if (n > 0)
        s.budget -= static_cast<gsize>(n);
    // After an overflow the buffer has been filled, but the caller gets -1 and the error instead
    // of the bytes.
    return Passed(s, buffer, n, error) ? n : -1;
}

gboolean CanPoll(GPollableInputStream* stream)
{
    return g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(Base(stream)));
}

gboolean IsReadable(GPollableInputStream* stream)
{
    const UnitWebSocketInputState& s = State(stream);
    // Head bytes and a cut are known only here; the base stream would not report them.
    return s.cut || HeadLeft(s) > 0 || g_pollable_input_stream_is_readable(G_POLLABLE_INPUT_STREAM(Base(stream)));
}

// libsoup waits for input: the next turn may take a new budget.
GSource* CreateSource(GPollableInputStream* stream, GCancellable* cancellable)
{
    UnitWebSocketInputState& s = State(stream);
    s.budget = kBudget;
    // A timeout of 0 is ready at once. The base stream's source could wait for ever here, as the
    // head's bytes have already left the socket.
    GSource* ready = s.cut || HeadLeft(s) > 0 ? g_timeout_source_new(0)
                                     : g_pollable_input_stream_create_source(
                                           G_POLLABLE_INPUT_STREAM(Base(stream)), cancellable);
    GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
    // The pollable source holds its own reference on the child.
    g_source_unref(ready);
    return source;
}

void Finalize(GObject* object)
{
    UnitWebSocketInputState* s = UNIT_WEB_SOCKET_INPUT(object)->state;
    // The state is null if the object goes before unit_web_socket_input_new has set it.
    if (s != nullptr && s->head != nullptr)
        g_bytes_unref(s->head);
    delete s;
    // The parent class releases the base stream, so this call has to come last.
    G_OBJECT_CLASS(unit_web_socket_input_parent_class)->finalize(object);
}

} // namespace

static void unit_web_socket_input_init(UnitWebSocketInput* self)
{
    // The state needs the message limit, so it is made in unit_web_socket_input_new; the object
    // cannot be read from before that.
    self->state = nullptr;
}

static void unit_web_socket_input_class_init(UnitWebSocketInputClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = Read;
}

static void unit_web_socket_input_pollable_init(GPollableInputStreamInterface* iface, gpointer)
{
    iface->can_poll = CanPoll;
    iface->is_readable = IsReadable;
    iface->create_source = CreateSource;
    iface->read_nonblocking = ReadNonblocking;
}

// Takes its own reference on head, which may be null, so the caller still releases the one it has.
GInputStream* unit_web_socket_input_new(GInputStream* base, GBytes* head, guint64 max_message)
{
    auto* self = static_cast<UnitWebSocketInput*>(g_object_new(UNIT_TYPE_WEB_SOCKET_INPUT, "base-stream", base, nullptr));
    self->state = new UnitWebSocketInputState(max_message);
    self->state->head = head != nullptr ? g_bytes_ref(head) : nullptr;
    return G_INPUT_STREAM(self);
}

gboolean unit_web_socket_input_overflowed(UnitWebSocketInput* input)
{
    return input->state->frames.Overflowed();
}

guint64 unit_web_socket_input_message_bytes(UnitWebSocketInput* input)
{
    return input->state->frames.MessageBytes();
}

// Only sets a flag for the next read and does not wake a waiting reader, which is why FinishCloses
// shuts the socket down as well.
void unit_web_socket_input_cut(UnitWebSocketInput* input)
{
    input->state->cut = true;
}

/*
 * Looks up a host's IPv4 address without blocking, one lookup at a time. Resolve starts it and
 * OnResolved ends it, passing on the first address found, or an empty text on failure.
 */
#include "HostResolver.h"

#include <gio/gio.h>

namespace {

struct Lookup
{
    // A reference of the lookup's own, so the cancelled state can still be read after the owner
    // has let go of its handle.
    GCancellable* cancel;
    cHostResolver::Done done;
    GCancellable** owner; // cleared when the lookup ends
};

void OnResolved(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* lookup = static_cast<Lookup*>(data);
    GError* error = nullptr;
    GList* addresses = g_resolver_lookup_by_name_with_flags_finish(G_RESOLVER(source), result, &error);
    std::string address;
    if (addresses != nullptr) {
        gchar* text = g_inet_address_to_string(G_INET_ADDRESS(addresses->data));
        address = text;
        g_free(text);
        g_resolver_free_addresses(addresses);
    }
    g_clear_error(&error);
    // GLib calls back even after a cancel. The owner may be gone or have a newer lookup by then,
    // so neither its handle nor the callback is touched.
    const bool cancelled = g_cancellable_is_cancelled(lookup->cancel);
    if (!cancelled) {
        // The owner's handle goes before the callback, which may start
        // another lookup.
        g_object_unref(*lookup->owner);
        *lookup->owner = nullptr;
        lookup->done(address);
    }
    g_object_unref(lookup->cancel);
    delete lookup;
}

} // namespace

void cHostResolver::Resolve(const std::string& host, Done done)
{
    // While a lookup is pending a further request is ignored, and its callback never runs.
    if (mpCancel != nullptr)
        return;
    mpCancel = g_cancellable_new();
    GResolver* resolver = g_resolver_get_default();
    g_resolver_lookup_by_name_with_flags_async(
        resolver, host.c_str(), G_RESOLVER_NAME_LOOKUP_FLAGS_IPV4_ONLY, mpCancel, OnResolved,
        new Lookup{G_CANCELLABLE(g_object_ref(mpCancel)), std::move(done), &mpCancel});
    g_object_unref(resolver);
}

void cHostResolver::Cancel()
{
    if (mpCancel == nullptr)
        return;
    g_cancellable_cancel(mpCancel);
    g_object_unref(mpCancel);
    mpCancel = nullptr;
}

#include "stores/secret/SecretServiceVault.h"

#include <libsecret/secret.h>

#include <memory>

namespace {

const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.qp715.Manager.Password",
                                        SECRET_SCHEMA_NONE,
                                        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"setting", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

constexpr const char* kSetting = "APN/PWD";

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct SecretFree {
    void operator()(gchar* secret) const { secret_password_free(secret); }
};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct ContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

struct SourceDestroy {
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};

}  // namespace

// One keyring call: what it needs and what it gave.
struct CSecretServiceVault::Call {
    explicit Call(const std::string& name) : application(name) {}
    const std::string& application;
    GCancellable* cancellable = nullptr;
    const std::string* toStore = nullptr;
    bool done = false;
    bool ok = false;
    std::unique_ptr<gchar, SecretFree> found;
};

void CSecretServiceVault::Run(Call& call, std::stop_token stop, void (*begin)(Call&)) {
    const std::unique_ptr<GMainContext, ContextUnref> context(g_main_context_new());
    g_main_context_push_thread_default(context.get());
    const std::unique_ptr<GCancellable, ObjectUnref> cancellable(g_cancellable_new());
    call.cancellable = cancellable.get();
    // From any thread; at once when stop has been requested already.
    const std::stop_callback cancel(stop, [&] { g_cancellable_cancel(cancellable.get()); });
    // The bound: the call is cancelled, which ends it on this context like any other end.
    const std::unique_ptr<GSource, SourceDestroy> timeout(
        g_timeout_source_new(static_cast<guint>(m_bound.count())));
    g_source_set_callback(
        timeout.get(),
        [](gpointer data) {
            g_cancellable_cancel(static_cast<GCancellable*>(data));
            return G_SOURCE_REMOVE;
        },
        cancellable.get(), nullptr);
    g_source_attach(timeout.get(), context.get());

    begin(call);
    while (!call.done) {
        g_main_context_iteration(context.get(), TRUE);
    }
    g_main_context_pop_thread_default(context.get());
}

IPasswordVault::Result CSecretServiceVault::Load(std::string* password, std::stop_token stop) {
    Call call(m_application);
    Run(call, stop, [](Call& c) {
        secret_password_lookup(
            Schema(), c.cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto& done = *static_cast<Call*>(data);
                GError* raw = nullptr;
                done.found.reset(secret_password_lookup_finish(result, &raw));
                const ErrorPtr error(raw);
                done.ok = !error;
                done.done = true;
            },
            &c, "application", c.application.c_str(), "setting", kSetting, nullptr);
    });
    if (!call.ok) {
        return Result::Unavailable;
    }
    if (!call.found) {
        return Result::NotFound;
    }
    *password = call.found.get();
    return Result::Ok;
}

IPasswordVault::Result CSecretServiceVault::Store(const std::string& password,
                                                  std::stop_token stop) {
    Call call(m_application);
    call.toStore = &password;
    Run(call, stop, [](Call& c) {
        secret_password_store(
            Schema(), SECRET_COLLECTION_DEFAULT, "QP-715 Manager: APN password", c.toStore->c_str(),
            c.cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                auto& done = *static_cast<Call*>(data);
                GError* raw = nullptr;
                const gboolean stored = secret_password_store_finish(result, &raw);
                const ErrorPtr error(raw);
                done.ok = stored && !error;
                done.done = true;
            },
            &c, "application", c.application.c_str(), "setting", kSetting, nullptr);
    });
    return call.ok ? Result::Ok : Result::Unavailable;
}

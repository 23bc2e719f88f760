#include "stores/secret/SecretServiceVault.h"

#include <libsecret/secret.h>

#include <atomic>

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

struct ContextUnref {
    void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

struct SourceDestroy {
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};

struct TableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

struct ItemsFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

}  // namespace

// One keyring call: what it needs and what it gave. Shared by the vault and the call's
// callback, so that a call given up on still has it when its end comes late.
struct CSecretServiceVault::Call {
    std::string application;
    std::string toStore;
    bool done = false;
    Result result = Result::Unavailable;
    std::string found;
};

// The vault's main context, on which every call runs (pushed as the calling thread's default
// for the call), and the call given up on that has not ended yet.
struct CSecretServiceVault::Calls {
    std::unique_ptr<GMainContext, ContextUnref> context{g_main_context_new()};
    std::shared_ptr<Call> givenUp;
};

namespace {

// The callback's share of its call, handed to it as its user data.
template <typename Call>
std::shared_ptr<Call> Claim(gpointer data) {
    const std::unique_ptr<std::shared_ptr<Call>> share(static_cast<std::shared_ptr<Call>*>(data));
    return std::move(*share);
}

}  // namespace

CSecretServiceVault::CSecretServiceVault(std::string application, std::chrono::milliseconds bound)
    : m_application(std::move(application)), m_bound(bound), m_calls(std::make_unique<Calls>()) {}

// A call given up on keeps its share of its state and the context (its task holds one).
CSecretServiceVault::~CSecretServiceVault() = default;

IPasswordVault::Result CSecretServiceVault::Run(const std::shared_ptr<Call>& call,
                                                std::stop_token stop,
                                                void (*begin)(std::shared_ptr<Call>* owner)) {
    GMainContext* context = m_calls->context.get();
    g_main_context_push_thread_default(context);
    // From any thread; at once when stop has been requested already. The wake-up is never
    // lost: one that comes before the wait makes the next wait return at once.
    std::atomic<bool> stopped{false};
    const std::stop_callback wake(stop, [&] {
        stopped = true;
        g_main_context_wakeup(context);
    });
    bool timedOut = false;
    const std::unique_ptr<GSource, SourceDestroy> timeout(
        g_timeout_source_new(static_cast<guint>(m_bound.count())));
    g_source_set_callback(
        timeout.get(),
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    g_source_attach(timeout.get(), context);
    const auto ends = [&](const Call& c) {
        while (!c.done && !stopped && !timedOut) {
            g_main_context_iteration(context, TRUE);
        }
        return c.done;
    };

    Result result = Result::Unavailable;
    // The user answers one prompt at a time: an earlier call still waiting on its prompt ends
    // before another one begins.
    if (!m_calls->givenUp || ends(*m_calls->givenUp)) {
        m_calls->givenUp.reset();
        begin(new std::shared_ptr<Call>(call));
        if (ends(*call)) {
            result = call->result;
        } else {
            m_calls->givenUp = call;
        }
    }
    // What the call's end set going (the found items' proxies) ends as well while its replies
    // are here: left on the context, it would wait there until the next call, or for ever.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    return result;
}

IPasswordVault::Result CSecretServiceVault::Load(std::string* password, std::stop_token stop) {
    auto call = std::make_shared<Call>();
    call->application = m_application;
    const Result result = Run(call, stop, [](std::shared_ptr<Call>* owner) {
        const std::unique_ptr<GHashTable, TableUnref> attributes(secret_attributes_build(
            Schema(), "application", (*owner)->application.c_str(), "setting", kSetting, nullptr));
        // The first matching item, unlocked through the desktop's prompt if need be.
        secret_service_search(
            nullptr, Schema(), attributes.get(),
            static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
            nullptr,
            [](GObject*, GAsyncResult* answer, gpointer data) {
                const auto c = Claim<Call>(data);
                GError* raw = nullptr;
                const std::unique_ptr<GList, ItemsFree> items(
                    secret_service_search_finish(nullptr, answer, &raw));
                const ErrorPtr error(raw);
                c->result = error ? Result::Unavailable : Result::NotFound;
                if (items) {
                    // Without its secret the item is still locked: the user did not unlock it.
                    const std::unique_ptr<SecretValue, ValueUnref> value(
                        secret_item_get_secret(SECRET_ITEM(items->data)));
                    const gchar* text = value ? secret_value_get_text(value.get()) : nullptr;
                    c->result = text ? Result::Ok : Result::Unavailable;
                    c->found = text ? text : "";
                }
                c->done = true;
            },
            owner);
    });
    if (result == Result::Ok) {
        *password = call->found;
    }
    return result;
}

IPasswordVault::Result CSecretServiceVault::Store(const std::string& password,
                                                  std::stop_token stop) {
    auto call = std::make_shared<Call>();
    call->application = m_application;
    call->toStore = password;
    return Run(call, stop, [](std::shared_ptr<Call>* owner) {
        secret_password_store(
            Schema(), SECRET_COLLECTION_DEFAULT, "QP-715 Manager: APN password",
            (*owner)->toStore.c_str(), nullptr,
            [](GObject*, GAsyncResult* result, gpointer data) {
                const auto c = Claim<Call>(data);
                GError* raw = nullptr;
                const gboolean stored = secret_password_store_finish(result, &raw);
                const ErrorPtr error(raw);
                c->result = stored && !error ? Result::Ok : Result::Unavailable;
                c->done = true;
            },
            owner, "application", (*owner)->application.c_str(), "setting", kSetting, nullptr);
    });
}

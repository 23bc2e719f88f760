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

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct SecretFree {
    void operator()(gchar* secret) const { secret_password_free(secret); }
};

}  // namespace

IPasswordVault::Result CSecretServiceVault::Load(std::string* password) {
    GError* raw = nullptr;
    std::unique_ptr<gchar, SecretFree> secret(
        secret_password_lookup_sync(Schema(), nullptr, &raw, "application", m_application.c_str(),
                                    "setting", "APN/PWD", nullptr));
    const ErrorPtr error(raw);
    if (error) {
        return Result::Unavailable;
    }
    if (!secret) {
        return Result::NotFound;
    }
    *password = secret.get();
    return Result::Ok;
}

IPasswordVault::Result CSecretServiceVault::Store(const std::string& password) {
    GError* raw = nullptr;
    const gboolean stored = secret_password_store_sync(
        Schema(), SECRET_COLLECTION_DEFAULT, "QP-715 Manager: APN password", password.c_str(),
        nullptr, &raw, "application", m_application.c_str(), "setting", "APN/PWD", nullptr);
    const ErrorPtr error(raw);
    return stored && !error ? Result::Ok : Result::Unavailable;
}

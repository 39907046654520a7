#include "store/CredentialFiles.h"

#include "core/friendlyError.h"

ProtectionUnavailable::ProtectionUnavailable(const QString& name)
    : ProtectionUnavailable(Failure{FailureKind::locked, 0, name.toStdString()}) {}

ProtectionUnavailable::ProtectionUnavailable(Failure failure)
    : AppError(friendlyError(failure)), failure_(std::move(failure)) {}

std::optional<std::string> CredentialFiles::read(const QString& name) const {
    const auto stored = files_.tryReadNow(name);
    if (!stored) return std::nullopt;
    auto plain = protection_->unprotect(*stored);
    if (!plain) throw ProtectionUnavailable(name);
    if (!protection_->isSealed(*stored)) {
        // Written while no secret store answered; one answers now.
        std::string sealed = protection_->reseal(*plain);
        if (protection_->isSealed(sealed)) files_.writeNow(name, sealed);
    }
    return plain;
}

void CredentialFiles::write(const QString& name, const std::string& plain) const {
    std::string stored = protection_->protect(plain);
    if (!protection_->isSealed(stored)) {
        const auto existing = files_.tryReadNow(name);
        if (existing && protection_->isSealed(*existing)) throw ProtectionUnavailable(name);
    }
    files_.writeNow(name, stored);
}

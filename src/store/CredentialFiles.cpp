#include "store/CredentialFiles.h"

#include "core/l10n.h"

ProtectionUnavailable::ProtectionUnavailable(const QString& name)
    : AppError(
          L10n::t("Anahtar deposu açılamadı, ", "The secret store could not be opened, so ") +
          name.toStdString() +
          L10n::t(" okunamıyor. Depoyu açıp yeniden dene.", " can't be read. Unlock it and try again.")) {}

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

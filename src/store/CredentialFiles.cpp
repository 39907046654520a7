#include "store/CredentialFiles.h"

std::optional<std::string> CredentialFiles::read(const QString& name) const {
    const auto stored = files_.tryReadNow(name);
    if (!stored) return std::nullopt;
    return protection_->unprotect(*stored);
}

void CredentialFiles::write(const QString& name, const std::string& plain) const {
    files_.writeNow(name, protection_->protect(plain));
}

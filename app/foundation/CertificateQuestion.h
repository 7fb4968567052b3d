// The question the engine puts when a mail or feed server's certificate has
// an issuer nobody vouches for: a Yes/No box over whatever is on the screen.
#pragma once

#include "app/foundation/CallSlots.h"

// The question itself: true when the user chose to go on.
bool AskAboutCertificate(const wchar_t* host);
// The engine's question slot, for the start-up check.
CallSlots CertificateCallSlots();

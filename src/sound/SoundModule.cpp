// The entry of the sound module, which TLazySoundOutput loads at the first sound.
#include "TQtSoundOutput.h"

extern "C" Q_DECL_EXPORT TSoundOutput* QuilloCreateSoundOutput(const QString& baseFolder)
{
    return new TQtSoundOutput(baseFolder);
}

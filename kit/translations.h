// The toolkit's own texts (standard buttons, the file dialog) in the user's language. The
// program's own texts are Japanese in every locale and are not translated.
#pragma once

#include <QLocale>

namespace kit {

// Loads Qt's translations for `locale` into the running application; false when there are none
// (an English locale, or no translations installed). Lives as long as the application.
bool InstallToolkitTranslations(const QLocale& locale = QLocale::system());

}  // namespace kit

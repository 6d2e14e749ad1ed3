#pragma once

// The engine's own interface texts in the player's language: every text of the tool bar, the
// menus, dialogs, confirmations and notices is written in Japanese and passed through Tr, which
// answers the catalog's translation or the text itself. The program's catalog template lists
// every text passed to Tr (scripts/update-interface-catalogs).

#include <string_view>

#include "core/text/interface_catalog.h"

namespace tavrin {

struct TForm1;

// The interface text in the player's language (UTF-8): valid as long as the engine and the
// text passed in.
std::string_view Tr(const TForm1& e, std::string_view japanese);
// A text that reads otherwise in another place, told apart by a context ("menu").
std::string_view Tr(const TForm1& e, std::string_view context, std::string_view japanese);

// The same from a catalog, for what is built before the engine is (the tool bar's model).
inline std::string_view Tr(const InterfaceCatalog& texts, std::string_view japanese) {
    return texts.Find(japanese);
}

// Chooses the interface's language and reads its catalog from the catalogs' folder: the
// "Language" setting when set, else the language of the translation patch (the override script
// archive's LANGUAGE entry), else none (the texts as written). A catalog that is missing or
// faulty is reported on stderr; the texts it lacks stay Japanese.
void LoadInterfaceCatalog(TForm1& e);

// The language LoadInterfaceCatalog asks for, before the catalogs are looked up.
std::string InterfaceLanguage(const TForm1& e);

}  // namespace tavrin

/*
 * Maps a warning code to the French sentence that the report for people prints for it. It uses a
 * fixed table of code and sentence pairs, searched in order by the one static method, which falls
 * back to a general sentence for any code not in the table. The sentences are UTF-8 bytes written
 * with hex escapes inside plain string literals.
 */
#include "report/twarningtexts.h"

namespace kelvo {

namespace {

// One row of the table. Where an escaped character is followed by a letter that is also a hex
// digit (a to f), the literal is split into adjacent pieces that join at compile time, because a
// hex escape would otherwise take that letter into itself.
struct TText {
    // Compared with the code passed to French. A code listed twice would never reach its second
    // row, since only the first match is returned.
    const char* fCode;
    // Points at a string literal, so the table needs no construction at run time and each pointer
    // stays valid for the whole program.
    const char* fFrench;
};

// UTF-8, in the order of the README's table of warnings.
const TText kTexts[] = {
    {"utf-8", "Le fichier semble cod\xC3\xA9 en UTF-8 alors que Kelvo lit le Latin-1 : chaque "
              "caract\xC3\xA8re hors ASCII est lu comme deux ; convertissez-le avec iconv."},
    {"duplicate", "Un nom de point figure deux fois dans un fichier : le premier enregistrement "
                  "est utilis\xC3\xA9."},
    {"decimal-comma", "La tol\xC3\xA9rance est \xC3\xA9"
                      "crite avec une virgule d\xC3\xA9"
                      "cimale : "
                      "elle est lue comme 0 et le texte qui la suit fixe le facteur d'\xC3\xA9"
                      "chelle."},
    {"separator", "Des enregistrements illisibles contiennent \xC2\xAB ; \xC2\xBB ou une virgule "
                  "d\xC3\xA9"
                  "cimale : les champs se s\xC3\xA9parent par des blancs et la virgule "
                  "d\xC3\xA9"
                  "cimale n'est pas lue."},
    {"line-numbers", "Les num\xC3\xA9ros de ligne des messages du fichier actif ne comptent pas "
                     "ses lignes de commentaire d'en-t\xC3\xAAte."},
    {"unpaired", "Des points actifs n'ont pas de correspondant dans le fichier passif et ne "
                 "participent pas \xC3\xA0 l'estimation."},
    {"heavy-rejection",
     "Les rejets laissent moins de la moiti\xC3\xA9 des points communs ou une "
     "redondance inf\xC3\xA9rieure \xC3\xA0 6 : examinez les r\xC3\xA9sidus sans le "
     "point ou prenez une tol\xC3\xA9rance plus grande."},
    {"tolerance-units", "La tol\xC3\xA9rance ne rejette rien et d\xC3\xA9passe mille fois chaque "
                        "r\xC3\xA9sidu : elle est en m\xC3\xA8tres."},
    {"near-collinear",
     "Les points communs accept\xC3\xA9s sont presque align\xC3\xA9s : la rotation "
     "autour de cette ligne est mal d\xC3\xA9termin\xC3\xA9"
     "e, et un point hors de "
     "la ligne peut \xC3\xAAtre d\xC3\xA9plac\xC3\xA9 de plusieurs m\xC3\xA8tres."},
    {"extrapolation", "Des points transform\xC3\xA9s sont plus loin du centre des points communs "
                      "accept\xC3\xA9s que tout point commun : leurs coordonn\xC3\xA9"
                      "es sont extrapol\xC3\xA9"
                      "es."},
    {"coo-field-overflow",
     "Des valeurs d\xC3\xA9passent la largeur de leur colonne dans le fichier "
     "des coordonn\xC3\xA9"
     "es : il garde tous les chiffres, mais ses "
     "colonnes se d\xC3\xA9"
     "calent."},
    {"unweighted-rejection", "Un rejet a \xC3\xA9t\xC3\xA9 jug\xC3\xA9 sur l'estimation non "
                             "pond\xC3\xA9r\xC3\xA9"
                             "e : une faute grossi\xC3\xA8re tient "
                             "l'estimation pond\xC3\xA9r\xC3\xA9"
                             "e, dont le facteur d'\xC3\xA9"
                             "chelle s'\xC3\xA9loigne de celui de l'estimation non "
                             "pond\xC3\xA9r\xC3\xA9"
                             "e."},
    {"long-name", "Un nom de point d\xC3\xA9passe 64 caract\xC3\xA8res : les colonnes des listes "
                  "s'\xC3\xA9largissent \xC3\xA0 sa mesure."},
    {"late-signal", "Un signal est arriv\xC3\xA9 pendant le remplacement des fichiers : le "
                    "jeu de r\xC3\xA9sultats a \xC3\xA9t\xC3\xA9 achev\xC3\xA9."},
    {"sigma-unknown-point", "Un nom du fichier des \xCF\x83 n'est ni un point commun ni un point "
                            "transform\xC3\xA9."},
    {"outlier-test", "Le test d'un point signale ce point commun comme faute probable ; la "
                     "tol\xC3\xA9rance l'a gard\xC3\xA9."},
    {"earlier-results", "Les fichiers de points et de coordonn\xC3\xA9"
                        "es d'un calcul "
                        "ant\xC3\xA9rieur sont rest\xC3\xA9s en place."},
    {"interrupted-run", "Un calcul interrompu pendant le remplacement de ses fichiers a "
                        "laiss\xC3\xA9 un journal : ce calcul a achev\xC3\xA9 ou annul\xC3\xA9 ce "
                        "remplacement."},
    {"stale-temporary-files",
     "Des fichiers temporaires de calculs interrompus ont \xC3\xA9t\xC3\xA9 "
     "supprim\xC3\xA9s."},
};

} // namespace

// A linear scan in table order that compares the std::string with each C string character by
// character. The first row whose code matches gives its sentence, copied into the returned string.
// With nineteen rows the scan costs little next to writing a report.
std::string TWarningTexts::French(const std::string& code) {
    for (const TText& text : kTexts) {
        // Exact match only: letter case and any surrounding spaces count, so a code must be passed
        // exactly as the table writes it.
        if (code == text.fCode) {
            return text.fFrench;
        }
    }
    // Reached for every code absent from the table, so a warning kind without a row still gets a
    // sentence in the report rather than nothing. The particulars stay in the warning's own
    // English line, which the report also gives.
    return "Avertissement du calcul (voir le d\xC3\xA9tail).";
}

} // namespace kelvo

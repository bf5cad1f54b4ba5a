#include "game/levels/HvLevelTexts.h"

namespace hangets {

namespace {

// Level 1: one man under a short beam, the launcher in the middle of the field.
const char* const kLevel1 =
    "<level arrows=\"5\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.44\" y=\"0.24\" /><hangman x=\"0.81\" y=\"0.29\" />"
    "<hangetsTop x=\"0.82\" y=\"0.295\" w=\"0.1\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangetsBottom x=\"0.88\" y=\"0.18\" w=\"0.016\" h=\"0.23\" /></level>";

// Level 2: two gallows on islands left and right, the launcher high in the middle.
const char* const kLevel2 =
    "<level arrows=\"5\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.5\" y=\"0.63\" /><hangman x=\"0.22\" y=\"0.65\" /><hangman x=\"0.76\" y=\"0.65\" />"
    "<isle x=\"0.22\" y=\"0.37\" w=\"0.18\" h=\"0.12\" /><isle x=\"0.76\" y=\"0.37\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsTop x=\"0.22\" y=\"0.65\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" />"
    "<hangetsBottom x=\"0.16\" y=\"0.545\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.76\" y=\"0.65\" w=\"0.1\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangetsBottom x=\"0.82\" y=\"0.545\" w=\"0.016\" h=\"0.23\" /></level>";

}  // namespace

const char* levelText(int index) {
    switch (index) {
    case 1: return kLevel2;
    // Levels 3 to 30 are still being designed; until they land they replay level 1.
    default: return kLevel1;
    }
}

}  // namespace hangets

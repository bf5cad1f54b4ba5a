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

// Level 3: two men under each long beam, the cannon between the beams' open ends: one flat shot
// along a beam can free both; the first man under each hangs at its open end, where a lob reaches
// him too.
const char* const kLevel3 =
    "<level arrows=\"3\" savedMenNeeded=\"3\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.56\" y=\"0.2\" /><hangetsBottom x=\"0.08\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.22\" y=\"0.29\" w=\"0.26\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.348\" y=\"0.29\" />"
    "<hangman x=\"0.2\" y=\"0.29\" /><hangetsBottom x=\"0.92\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.78\" y=\"0.29\" w=\"0.26\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.652\" y=\"0.29\" />"
    "<hangman x=\"0.8\" y=\"0.29\" /></level>";

// Level 4: a crate tower on a wall blocks the straight shot at the man on the island: lob over it.
const char* const kLevel4 =
    "<level arrows=\"3\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.12\" y=\"0.2\" /><wall x=\"0.46\" y=\"0.175\" w=\"0.075\" h=\"0.210\" />"
    "<crate x=\"0.46\" y=\"0.307\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.46\" y=\"0.361\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.46\" y=\"0.415\" w=\"0.053\" h=\"0.054\" />"
    "<isle x=\"0.7\" y=\"0.34\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.77\" y=\"0.515\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.7\" y=\"0.62\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.7\" y=\"0.62\" />"
    "</level>";

// Level 5: the cannon between two pairs of gallows, low and high on each side; the first auto
// launcher fires flat at the man on the island if it is hit.
const char* const kLevel5 =
    "<level arrows=\"7\" savedMenNeeded=\"4\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.5\" y=\"0.2\" /><hangetsBottom x=\"0.23\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.3\" y=\"0.29\" w=\"0.12\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.3\" y=\"0.29\" />"
    "<hangetsBottom x=\"0.75\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.68\" y=\"0.29\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangman x=\"0.68\" y=\"0.29\" /><hangetsBottom x=\"0.05\" y=\"0.295\" w=\"0.016\" h=\"0.45\" />"
    "<hangetsTop x=\"0.12\" y=\"0.51\" w=\"0.12\" h=\"0.018\" scaleX=\"1\" />"
    "<hangman x=\"0.12\" y=\"0.51\" /><isle x=\"0.86\" y=\"0.45\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.93\" y=\"0.625\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.86\" y=\"0.73\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangman x=\"0.86\" y=\"0.73\" /><autoArrow x=\"0.63\" y=\"0.7\" angle=\"-3.2\" /></level>";

// Level 6: one shot to start with: fly through the ammo packs to earn the shots for four men.
const char* const kLevel6 =
    "<level arrows=\"1\" savedMenNeeded=\"4\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><wall x=\"0.52\" y=\"0.78\" w=\"0.62\" h=\"0.06\" /><hangman x=\"0.26\" y=\"0.75\" />"
    "<hangman x=\"0.43\" y=\"0.75\" /><hangman x=\"0.6\" y=\"0.75\" /><hangman x=\"0.77\" y=\"0.75\" />"
    "<arrowPack x=\"0.28\" y=\"0.34\" w=\"0.085\" h=\"0.083\" amount=\"3\" /><arrowPack x=\"0.42\" y=\"0.4\" "
    "w=\"0.085\" h=\"0.083\" amount=\"3\" />"
    "<arrowPack x=\"0.56\" y=\"0.34\" w=\"0.085\" h=\"0.083\" amount=\"3\" /><arrowPack x=\"0.7\" y=\"0.4\" "
    "w=\"0.085\" h=\"0.083\" amount=\"3\" />"
    "<arrowPack x=\"0.84\" y=\"0.34\" w=\"0.085\" h=\"0.083\" amount=\"3\" /><arrowPack x=\"0.25\" y=\"0.52\" "
    "w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 7: a tall wall hides two men: two relays of three auto launchers carry the shots to them.
// The posts face the launcher and each relay waits behind the wall for a lob onto its first
// launcher: one in the air right of the island, one on the ground close past it, which only a
// lob dropping steeply past the island reaches. The relays' shots pass clear of the men's swing.
const char* const kLevel7 =
    "<level arrows=\"20\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><wall x=\"0.45\" y=\"0.38\" w=\"0.075\" h=\"0.62\" />"
    "<isle x=\"0.72\" y=\"0.5\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.65\" y=\"0.675\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.7\" y=\"0.78\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" />"
    "<hangman x=\"0.735\" y=\"0.78\" /><hangetsBottom x=\"0.6\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.65\" y=\"0.3\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" />"
    "<hangman x=\"0.69\" y=\"0.3\" /><autoArrow x=\"0.93\" y=\"0.575\" angle=\"-179\" />"
    "<autoArrow x=\"0.668\" y=\"0.575\" angle=\"-90\" /><autoArrow x=\"0.668\" y=\"0.755\" angle=\"0\" />"
    "<autoArrow x=\"0.87\" y=\"0.09\" angle=\"-178\" /><autoArrow x=\"0.617\" y=\"0.09\" angle=\"-90\" />"
    "<autoArrow x=\"0.617\" y=\"0.273\" angle=\"0\" /></level>";

// Level 8: a tall stack of crates shields the man's rope from the straight shot: lob just over it.
const char* const kLevel8 =
    "<level arrows=\"15\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><hangetsBottom x=\"0.89\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.82\" y=\"0.29\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangman x=\"0.82\" y=\"0.29\" /><crate x=\"0.61\" y=\"0.097\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.665\" y=\"0.097\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.61\" y=\"0.151\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.665\" y=\"0.151\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.61\" y=\"0.205\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.665\" y=\"0.205\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.6375\" y=\"0.259\" w=\"0.053\" h=\"0.054\" /></level>";

// Level 9: walls shield the ropes: drop a ball into the gap behind a wall onto the launcher there.
const char* const kLevel9 =
    "<level arrows=\"8\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><hangetsBottom x=\"0.57\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.5\" y=\"0.29\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.5\" y=\"0.29\" />"
    "<hangetsBottom x=\"0.92\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.85\" y=\"0.29\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.85\" y=\"0.29\" />"
    "<wall x=\"0.28\" y=\"0.25\" w=\"0.075\" h=\"0.36\" /><wall x=\"0.63\" y=\"0.25\" w=\"0.075\" h=\"0.36\" />"
    "<autoArrow x=\"0.35\" y=\"0.265\" angle=\"-1.3\" /><autoArrow x=\"0.7\" y=\"0.265\" angle=\"-1.3\" />"
    "<arrowPack x=\"0.37\" y=\"0.62\" w=\"0.085\" h=\"0.083\" amount=\"3\" />"
    "<arrowPack x=\"0.72\" y=\"0.66\" w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 10: two relays of three auto launchers reach the men on the far islands. Each man's post
// faces the cannon and the last two of each relay sit in the lee of their beam, clear of the
// man's swing: only a ball that comes down onto the first launcher of a relay, at the right
// corner of its island, sets it off. The near one takes a lob that lands on its beam and rolls
// off the end; the far one hangs past its island's corner, out of reach of the balls rolling off
// the far beam, so the lob must drop steeply past that beam's end.
const char* const kLevel10 =
    "<level arrows=\"10\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><isle x=\"0.6\" y=\"0.36\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.53\" y=\"0.535\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.58\" y=\"0.64\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.6\" y=\"0.64\" />"
    "<isle x=\"0.86\" y=\"0.24\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.79\" y=\"0.415\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.84\" y=\"0.52\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" />"
    "<hangman x=\"0.87\" y=\"0.52\" /><autoArrow x=\"0.72\" y=\"0.44\" angle=\"-179\" />"
    "<autoArrow x=\"0.55\" y=\"0.44\" angle=\"-90\" /><autoArrow x=\"0.55\" y=\"0.615\" angle=\"0\" />"
    "<autoArrow x=\"0.965\" y=\"0.32\" angle=\"-179\" /><autoArrow x=\"0.81\" y=\"0.32\" angle=\"-90\" />"
    "<autoArrow x=\"0.81\" y=\"0.495\" angle=\"0\" /></level>";

// Level 11: one ball for two shielded men: send it through the launchers whose relays reach round the shields.
// The launcher nearest the cannon lies off the line to the next one and frees the low man at most;
// the one the ball climbs to past the high man fires flat across to the launcher at the low man's rope.
const char* const kLevel11 =
    "<level arrows=\"1\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><wall x=\"0.5\" y=\"0.7\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.5\" y=\"0.67\" />"
    "<wall x=\"0.8\" y=\"0.45\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.8\" y=\"0.42\" />"
    "<wall x=\"0.42\" y=\"0.64\" w=\"0.075\" h=\"0.06\" /><wall x=\"0.72\" y=\"0.39\" w=\"0.075\" h=\"0.06\" />"
    "<autoArrow x=\"0.24\" y=\"0.40\" angle=\"-20.4\" /><autoArrow x=\"0.895\" y=\"0.645\" angle=\"-179\" />"
    "<autoArrow x=\"0.6\" y=\"0.645\" angle=\"-179\" /><autoArrow x=\"0.279\" y=\"0.535\" angle=\"18.6\" />"
    "<autoArrow x=\"0.95\" y=\"0.12\" angle=\"-98\" /><autoArrow x=\"0.92\" y=\"0.395\" angle=\"-178.8\" /></level>";

// Level 12: the long beam low on the ground, its post between it and the cannon, shields its two
// men: the launcher tucked under the beam's open end fires along it and frees both; only its outer
// edge shows past the beam's end, so only a steep lob that drops close past the end reaches it.
const char* const kLevel12 =
    "<level arrows=\"10\" savedMenNeeded=\"3\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><isle x=\"0.3\" y=\"0.38\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.37\" y=\"0.555\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.3\" y=\"0.66\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.3\" y=\"0.66\" />"
    "<hangetsBottom x=\"0.5\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.7025\" y=\"0.29\" w=\"0.385\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.6\" y=\"0.29\" />"
    "<hangman x=\"0.76\" y=\"0.29\" /><autoArrow x=\"0.89\" y=\"0.26\" angle=\"-178\" /></level>";

// Level 13: brick walls on the islands and a block in the air: find the arcs over them.
const char* const kLevel13 =
    "<level arrows=\"10\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><isle x=\"0.45\" y=\"0.2\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.53\" y=\"0.375\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.46\" y=\"0.48\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangman x=\"0.46\" y=\"0.48\" /><wall x=\"0.39\" y=\"0.34\" w=\"0.075\" h=\"0.16\" />"
    "<isle x=\"0.84\" y=\"0.5\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.91\" y=\"0.675\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.84\" y=\"0.78\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangman x=\"0.84\" y=\"0.78\" /><wall x=\"0.77\" y=\"0.64\" w=\"0.075\" h=\"0.16\" />"
    "<wall x=\"0.25\" y=\"0.55\" w=\"0.075\" h=\"0.06\" /><arrowPack x=\"0.62\" y=\"0.22\" w=\"0.085\" h=\"0.083\" "
    "amount=\"3\" />"
    "</level>";

// Level 14: five men close together under one slanting beam, the cannon below its low end on the
// open side: a shot rising along under the beam can free two or more at once.
const char* const kLevel14 =
    "<level arrows=\"6\" savedMenNeeded=\"5\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.36\" y=\"0.18\" />"
    "<hangetsTop x=\"0.6\" y=\"0.58\" w=\"0.57\" h=\"0.018\" scaleX=\"1\" angle=\"-45\" />"
    "<hangman x=\"0.425\" y=\"0.334\" /><hangman x=\"0.508\" y=\"0.445\" /><hangman x=\"0.592\" y=\"0.557\" />"
    "<hangman x=\"0.675\" y=\"0.668\" /><hangman x=\"0.759\" y=\"0.779\" /></level>";

// Level 15: one shot: take the ammo pack on the way to the first rope.
const char* const kLevel15 =
    "<level arrows=\"1\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><wall x=\"0.5\" y=\"0.63\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.5\" y=\"0.6\" />"
    "<wall x=\"0.82\" y=\"0.45\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.82\" y=\"0.42\" />"
    "<arrowPack x=\"0.255\" y=\"0.382\" w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 16: bricks between the men under a long beam: no shot runs along the row, each rope
// needs its own rising shot into its gap. The first man's brick is a thin strip at the beam, so
// his rope alone is open to a flat shot from the left.
const char* const kLevel16 =
    "<level arrows=\"20\" savedMenNeeded=\"3\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.15\" /><hangetsBottom x=\"0.9\" y=\"0.32\" w=\"0.016\" h=\"0.5\" />"
    "<hangetsTop x=\"0.605\" y=\"0.56\" w=\"0.57\" h=\"0.018\" scaleX=\"-1\" />"
    "<hangman x=\"0.34\" y=\"0.56\" /><hangman x=\"0.47\" y=\"0.56\" /><hangman x=\"0.6\" y=\"0.56\" />"
    "<hangman x=\"0.73\" y=\"0.56\" /><hangman x=\"0.86\" y=\"0.56\" />"
    "<wall x=\"0.275\" y=\"0.541\" w=\"0.075\" h=\"0.02\" /><wall x=\"0.405\" y=\"0.526\" w=\"0.075\" h=\"0.05\" />"
    "<wall x=\"0.535\" y=\"0.526\" w=\"0.075\" h=\"0.05\" /><wall x=\"0.665\" y=\"0.526\" w=\"0.075\" h=\"0.05\" />"
    "<wall x=\"0.795\" y=\"0.526\" w=\"0.075\" h=\"0.05\" />"
    "</level>";

// Level 17: the man faces away from the bow: the relay zigzagging across the sky leads nowhere;
// only a flat shot under the island starts the one that climbs behind him to the launcher at his rope.
const char* const kLevel17 =
    "<level arrows=\"5\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><isle x=\"0.815\" y=\"0.3\" w=\"0.21\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.73\" y=\"0.475\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.86\" y=\"0.58\" w=\"0.26\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.8\" y=\"0.58\" />"
    "<autoArrow x=\"0.22\" y=\"0.3\" angle=\"-74.1\" /><autoArrow x=\"0.28\" y=\"0.57\" angle=\"-1.4\" />"
    "<autoArrow x=\"0.42\" y=\"0.57\" angle=\"75.4\" /><autoArrow x=\"0.46\" y=\"0.36\" angle=\"-7.5\" />"
    "<autoArrow x=\"0.6\" y=\"0.38\" angle=\"-79\" /><autoArrow x=\"0.63\" y=\"0.58\" angle=\"-150\" />"
    "<autoArrow x=\"0.86\" y=\"0.16\" angle=\"0\" /><autoArrow x=\"0.965\" y=\"0.16\" angle=\"-90\" />"
    "<autoArrow x=\"0.965\" y=\"0.545\" angle=\"-179\" /></level>";

// Level 18: a V-shaped tray of crates hides the high man from flat shots: lob over it, through
// the ammo packs above it; the low man is a flat shot under it.
const char* const kLevel18 =
    "<level arrows=\"6\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><hangetsBottom x=\"0.79\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.72\" y=\"0.29\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.72\" y=\"0.29\" />"
    "<hangetsBottom x=\"0.93\" y=\"0.345\" w=\"0.016\" h=\"0.55\" />"
    "<hangetsTop x=\"0.86\" y=\"0.62\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.86\" y=\"0.62\" />"
    "<hangetsTop x=\"0.406\" y=\"0.343\" w=\"0.2\" h=\"0.018\" scaleX=\"1\" angle=\"20\" />"
    "<hangetsTop x=\"0.594\" y=\"0.343\" w=\"0.2\" h=\"0.018\" scaleX=\"1\" angle=\"-20\" />"
    "<crate x=\"0.5\" y=\"0.35\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.445\" y=\"0.38\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.555\" y=\"0.38\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.5\" y=\"0.41\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.4\" y=\"0.415\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.6\" y=\"0.415\" w=\"0.053\" h=\"0.054\" />"
    "<arrowPack x=\"0.42\" y=\"0.63\" w=\"0.085\" h=\"0.083\" amount=\"3\" /><arrowPack x=\"0.58\" y=\"0.63\" "
    "w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 19: the post closes the low rope off from the bow: hit the launcher behind the man; a brick
// stack under the open end of the high man's beam leaves his rope only to a lob.
const char* const kLevel19 =
    "<level arrows=\"15\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.5\" y=\"0.2\" /><isle x=\"0.28\" y=\"0.45\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.21\" y=\"0.625\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.28\" y=\"0.73\" w=\"0.12\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.28\" y=\"0.73\" />"
    "<isle x=\"0.78\" y=\"0.25\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.75\" y=\"0.425\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.835\" y=\"0.53\" w=\"0.15\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.82\" y=\"0.53\" />"
    "<wall x=\"0.35\" y=\"0.555\" w=\"0.04\" h=\"0.09\" /><autoArrow x=\"0.93\" y=\"0.505\" angle=\"-178.3\" />"
    "</level>";

// Level 20: seven men under floating blocks, the top row high up where few direct shots reach: the
// launchers at the rows' ends fire along them; the rows' long last blocks shelter their launchers from
// all but a steep lob.
const char* const kLevel20 =
    "<level arrows=\"15\" savedMenNeeded=\"6\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><wall x=\"0.45\" y=\"0.83\" w=\"0.075\" h=\"0.06\" />"
    "<hangman x=\"0.45\" y=\"0.8\" /><wall x=\"0.6\" y=\"0.83\" w=\"0.075\" h=\"0.06\" />"
    "<hangman x=\"0.6\" y=\"0.8\" /><wall x=\"0.8\" y=\"0.83\" w=\"0.175\" h=\"0.06\" />"
    "<hangman x=\"0.75\" y=\"0.8\" /><wall x=\"0.5\" y=\"0.46\" w=\"0.075\" h=\"0.06\" />"
    "<hangman x=\"0.5\" y=\"0.43\" /><wall x=\"0.65\" y=\"0.46\" w=\"0.075\" h=\"0.06\" />"
    "<hangman x=\"0.65\" y=\"0.43\" /><wall x=\"0.85\" y=\"0.46\" w=\"0.175\" h=\"0.06\" />"
    "<hangman x=\"0.8\" y=\"0.43\" /><wall x=\"0.25\" y=\"0.62\" w=\"0.075\" h=\"0.06\" />"
    "<hangman x=\"0.25\" y=\"0.59\" /><autoArrow x=\"0.88\" y=\"0.775\" angle=\"-175.6\" />"
    "<autoArrow x=\"0.93\" y=\"0.405\" angle=\"-175.8\" /></level>";

// Level 21: five short brackets slope down to the right, each from the block on its left: each
// rope can only be reached from the left, under the tip of the bracket before it.
const char* const kLevel21 =
    "<level arrows=\"10\" savedMenNeeded=\"5\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.15\" /><wall x=\"0.2153\" y=\"0.488\" w=\"0.075\" h=\"0.06\" />"
    "<hangetsTop x=\"0.3\" y=\"0.463\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" angle=\"21\" />"
    "<hangman x=\"0.3\" y=\"0.454\" /><wall x=\"0.3603\" y=\"0.488\" w=\"0.075\" h=\"0.06\" />"
    "<hangetsTop x=\"0.445\" y=\"0.463\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" angle=\"21\" />"
    "<hangman x=\"0.445\" y=\"0.454\" /><wall x=\"0.5053\" y=\"0.488\" w=\"0.075\" h=\"0.06\" />"
    "<hangetsTop x=\"0.59\" y=\"0.463\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" angle=\"21\" />"
    "<hangman x=\"0.59\" y=\"0.454\" /><wall x=\"0.6503\" y=\"0.488\" w=\"0.075\" h=\"0.06\" />"
    "<hangetsTop x=\"0.735\" y=\"0.463\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" angle=\"21\" />"
    "<hangman x=\"0.735\" y=\"0.454\" /><wall x=\"0.7853\" y=\"0.488\" w=\"0.075\" h=\"0.06\" />"
    "<hangetsTop x=\"0.87\" y=\"0.463\" w=\"0.1\" h=\"0.018\" scaleX=\"1\" angle=\"21\" />"
    "<hangman x=\"0.87\" y=\"0.454\" /></level>";

// Level 22: crates on walls guard the ropes on two islands of one height: arc over them.
const char* const kLevel22 =
    "<level arrows=\"10\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.45\" /><isle x=\"0.45\" y=\"0.3\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.53\" y=\"0.475\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.47\" y=\"0.58\" w=\"0.1\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.47\" y=\"0.58\" />"
    "<wall x=\"0.4\" y=\"0.42\" w=\"0.075\" h=\"0.12\" /><crate x=\"0.4\" y=\"0.507\" w=\"0.053\" h=\"0.054\" />"
    "<isle x=\"0.8\" y=\"0.3\" w=\"0.18\" h=\"0.12\" /><hangetsBottom x=\"0.87\" y=\"0.475\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.81\" y=\"0.58\" w=\"0.1\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.81\" y=\"0.58\" />"
    "<wall x=\"0.735\" y=\"0.41\" w=\"0.075\" h=\"0.1\" /><crate x=\"0.735\" y=\"0.487\" w=\"0.053\" h=\"0.054\" />"
    "</level>";

// Level 23: two wide gallows with two men each behind a crate tower: one shot along a beam
// frees a pair, and the packs lie on those shots' way.
const char* const kLevel23 =
    "<level arrows=\"12\" savedMenNeeded=\"3\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.12\" y=\"0.16\" /><isle x=\"0.5\" y=\"0.18\" w=\"0.3\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.6\" y=\"0.355\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.47\" y=\"0.46\" w=\"0.24\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.41\" y=\"0.46\" />"
    "<hangman x=\"0.53\" y=\"0.46\" /><isle x=\"0.82\" y=\"0.42\" w=\"0.26\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.92\" y=\"0.595\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.8\" y=\"0.7\" w=\"0.22\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.75\" y=\"0.7\" />"
    "<hangman x=\"0.85\" y=\"0.7\" /><crate x=\"0.27\" y=\"0.097\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.27\" y=\"0.151\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.27\" y=\"0.205\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.27\" y=\"0.259\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.323\" y=\"0.097\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.323\" y=\"0.151\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.323\" y=\"0.205\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.323\" y=\"0.259\" w=\"0.053\" h=\"0.054\" /><arrowPack x=\"0.3\" y=\"0.45\" w=\"0.085\" h=\"0.083\" "
    "amount=\"3\" />"
    "<arrowPack x=\"0.62\" y=\"0.7\" w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 24: one shot for five men: take the pack, let two launchers sweep the long beams.
const char* const kLevel24 =
    "<level arrows=\"1\" savedMenNeeded=\"5\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><hangetsBottom x=\"0.62\" y=\"0.185\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.47\" y=\"0.29\" w=\"0.28\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.41\" y=\"0.29\" />"
    "<hangman x=\"0.53\" y=\"0.29\" /><hangetsBottom x=\"0.9\" y=\"0.295\" w=\"0.016\" h=\"0.45\" />"
    "<hangetsTop x=\"0.76\" y=\"0.51\" w=\"0.26\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.7\" y=\"0.51\" />"
    "<hangman x=\"0.82\" y=\"0.51\" /><wall x=\"0.36\" y=\"0.47\" w=\"0.075\" h=\"0.06\" />"
    "<hangetsBottom x=\"0.36\" y=\"0.615\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.29\" y=\"0.72\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.32\" y=\"0.72\" />"
    "<autoArrow x=\"0.27\" y=\"0.265\" angle=\"-2.5\" /><autoArrow x=\"0.56\" y=\"0.485\" angle=\"-2.5\" />"
    "<arrowPack x=\"0.18\" y=\"0.29\" w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 25: sixteen crates wall the man in from the front: hit the launcher behind him, which
// his long beam hides from above but for its very end, a few pixels past the beam's tip.
const char* const kLevel25 =
    "<level arrows=\"20\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><isle x=\"0.7\" y=\"0.35\" w=\"0.4\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.73\" y=\"0.525\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.85\" y=\"0.63\" w=\"0.24\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.76\" y=\"0.63\" />"
    "<crate x=\"0.535\" y=\"0.437\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.535\" y=\"0.491\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.535\" y=\"0.545\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.535\" y=\"0.599\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.535\" y=\"0.653\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.59\" y=\"0.437\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.59\" y=\"0.491\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.59\" y=\"0.545\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.59\" y=\"0.599\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.59\" y=\"0.653\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.645\" y=\"0.437\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.645\" y=\"0.491\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.645\" y=\"0.545\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.645\" y=\"0.599\" w=\"0.053\" h=\"0.054\" />"
    "<crate x=\"0.645\" y=\"0.653\" w=\"0.053\" h=\"0.054\" /><crate x=\"0.59\" y=\"0.707\" w=\"0.053\" h=\"0.054\" />"
    "<autoArrow x=\"0.957\" y=\"0.6025\" angle=\"-178.6\" /></level>";

// Level 26: one ball, seven launchers: four men hang from a brick comb of four teeth, each
// longer than the one on its right, so that every rope is closed off from the bow; the four
// launchers on the left fire away, and the relay that ends under the last man's tooth, behind
// him, starts only from the two low ones on the right.
const char* const kLevel26 =
    "<level arrows=\"1\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><wall x=\"0.6863\" y=\"0.7125\" w=\"0.075\" h=\"0.375\" />"
    "<wall x=\"0.7612\" y=\"0.765\" w=\"0.075\" h=\"0.27\" />"
    "<wall x=\"0.8363\" y=\"0.8175\" w=\"0.075\" h=\"0.165\" />"
    "<wall x=\"0.9113\" y=\"0.87\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.7412\" y=\"0.625\" />"
    "<hangman x=\"0.7812\" y=\"0.625\" /><hangman x=\"0.8363\" y=\"0.73\" />"
    "<hangman x=\"0.8925\" y=\"0.835\" /><autoArrow x=\"0.15\" y=\"0.55\" angle=\"-135\" />"
    "<autoArrow x=\"0.3\" y=\"0.52\" angle=\"-170\" /><autoArrow x=\"0.45\" y=\"0.58\" angle=\"-120\" />"
    "<autoArrow x=\"0.6425\" y=\"0.3\" angle=\"-10\" />"
    "<autoArrow x=\"0.95\" y=\"0.35\" angle=\"-93.2\" /><autoArrow x=\"0.3\" y=\"0.72\" angle=\"-170\" />"
    "<autoArrow x=\"0.93\" y=\"0.8\" angle=\"-179\" /></level>";

// Level 27: no ground, five men: two pairs hang level, so one flat shot can free a pair.
const char* const kLevel27 =
    "<level arrows=\"4\" savedMenNeeded=\"5\" ><bow x=\"0.1\" y=\"0.3\" />"
    "<wall x=\"0.4\" y=\"0.72\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.4\" y=\"0.69\" />"
    "<wall x=\"0.55\" y=\"0.72\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.55\" y=\"0.69\" />"
    "<wall x=\"0.62\" y=\"0.45\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.62\" y=\"0.42\" />"
    "<wall x=\"0.77\" y=\"0.45\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.77\" y=\"0.42\" />"
    "<wall x=\"0.86\" y=\"0.75\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.86\" y=\"0.72\" />"
    "<arrowPack x=\"0.3\" y=\"0.2\" w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 28: a brick cage on the island: the rope hangs deep inside, reached only through its window.
const char* const kLevel28 =
    "<level arrows=\"20\" savedMenNeeded=\"1\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.1\" y=\"0.2\" /><isle x=\"0.7\" y=\"0.3\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.77\" y=\"0.475\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.7\" y=\"0.58\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.745\" y=\"0.58\" />"
    "<wall x=\"0.61\" y=\"0.45\" w=\"0.075\" h=\"0.18\" /><wall x=\"0.61\" y=\"0.685\" w=\"0.075\" h=\"0.15\" />"
    "<wall x=\"0.69\" y=\"0.79\" w=\"0.23\" h=\"0.06\" /><wall x=\"0.4\" y=\"0.13\" w=\"0.075\" h=\"0.12\" /></level>";

// Level 29: two shots for two distant men: the left island hides its rope from the cannon,
// and the pack in between gives spares.
const char* const kLevel29 =
    "<level arrows=\"2\" savedMenNeeded=\"2\" ><ground x=\"0.5\" y=\"0.035\" w=\"2.0\" h=\"0.07\" />"
    "<bow x=\"0.45\" y=\"0.12\" /><isle x=\"0.25\" y=\"0.5\" w=\"0.18\" h=\"0.12\" />"
    "<hangetsBottom x=\"0.19\" y=\"0.675\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.26\" y=\"0.78\" w=\"0.12\" h=\"0.018\" scaleX=\"1\" /><hangman x=\"0.26\" y=\"0.78\" />"
    "<isle x=\"0.8\" y=\"0.28\" w=\"0.18\" h=\"0.12\" /><hangetsBottom x=\"0.87\" y=\"0.455\" w=\"0.016\" h=\"0.23\" />"
    "<hangetsTop x=\"0.8\" y=\"0.56\" w=\"0.12\" h=\"0.018\" scaleX=\"-1\" /><hangman x=\"0.8\" y=\"0.56\" />"
    "<arrowPack x=\"0.55\" y=\"0.55\" w=\"0.085\" h=\"0.083\" amount=\"3\" /></level>";

// Level 30: finale without ground: eight men under eight blocks in a rising stair of pairs,
// every one must be saved.
const char* const kLevel30 =
    "<level arrows=\"20\" savedMenNeeded=\"8\" ><bow x=\"0.08\" y=\"0.3\" />"
    "<wall x=\"0.3\" y=\"0.265\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.3\" y=\"0.22\" />"
    "<wall x=\"0.4\" y=\"0.265\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.4\" y=\"0.22\" />"
    "<wall x=\"0.48\" y=\"0.465\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.48\" y=\"0.42\" />"
    "<wall x=\"0.58\" y=\"0.465\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.58\" y=\"0.42\" />"
    "<wall x=\"0.64\" y=\"0.645\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.64\" y=\"0.6\" />"
    "<wall x=\"0.74\" y=\"0.645\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.74\" y=\"0.6\" />"
    "<wall x=\"0.8\" y=\"0.825\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.8\" y=\"0.78\" />"
    "<wall x=\"0.9\" y=\"0.825\" w=\"0.075\" h=\"0.06\" /><hangman x=\"0.9\" y=\"0.78\" /></level>";

}  // namespace

const char* levelText(int index) {
    static const char* const kLevels[] = {
        kLevel1,  kLevel2,  kLevel3,  kLevel4,  kLevel5,  kLevel6,  kLevel7,  kLevel8,  kLevel9,  kLevel10,
        kLevel11, kLevel12, kLevel13, kLevel14, kLevel15, kLevel16, kLevel17, kLevel18, kLevel19, kLevel20,
        kLevel21, kLevel22, kLevel23, kLevel24, kLevel25, kLevel26, kLevel27, kLevel28, kLevel29, kLevel30,
    };
    return kLevels[index];
}

}  // namespace hangets

// What spent balls cost: the game scene's frame update on level 7 in the ten seconds after 5
// or 200 shots have landed. Spent balls roll and bounce on: those that came to rest sleep and
// are no longer bullets, those that fell below the screen leave the simulation, and those
// still rolling along the ground cost a step like any other moving body.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "BenchGame.h"
#include "KrUnits.h"
#include "game/KrGameScene.h"
#include "game/elements/HvArrow.h"
#include "game/elements/HvBow.h"

namespace {

// Level 7 with `balls` shots fired one a frame, in a fan of directions and powers that keeps
// clear of the launchers and the men (a won level would stop the frame loop), then 20 s of
// play so that they land: some on the ground behind the cannon, some against the wall, some
// beyond the ground's end.
KrGame* levelWithBalls(int balls) {
    srand48(1);
    eng::Director::instance().runWithScene(KrGame::scene(6));
    eng::Director::instance().step(1.0f / 60.0f);
    KrGame* game = KrGame::instance();
    const eng::Vec2 at = game->getBow()->getPosition();
    for (int i = 0; i < balls; ++i) {
        const bool back = i % 2 == 1;
        const double degrees = back ? 100 + (i * 37) % 70 : 15 + (i * 7) % 30;
        const double direction = degreesToRadians(degrees);
        const float speed = 6.0f + static_cast<float>((i * 13) % (back ? 9 : 5));
        const b2Vec2 velocity(static_cast<float>(speed * std::cos(direction)),
                              static_cast<float>(speed * std::sin(direction)));
        game->launchArrow(static_cast<float>(90 - radiansToDegrees(direction)), velocity,
                          b2Vec2(at.x / kPixelsPerMetre, at.y / kPixelsPerMetre), false);
        eng::Director::instance().step(1.0f / 60.0f);
    }
    for (int i = 0; i < 1200; ++i) eng::Director::instance().step(1.0f / 60.0f);
    return game;
}

void BM_UpdateWithSpentBalls(benchmark::State& state) {
    HeadlessGame setup;
    KrGame* game = levelWithBalls(static_cast<int>(state.range(0)));
    if (game->isFinished() || game->getSavedLeftNum() != 2) {
        state.SkipWithError("a ball saved a man: the level would end");
        return;
    }
    // The same 600 frames in every run: a level lasts at most about 37 s (then every man left
    // has died and the failed window stops the frame loop), and balls roll off over time.
    for (auto _ : state) game->update(1.0f / 60.0f);
    int awake = 0, bullets = 0, simulated = 0;
    for (HvArrow* ball : game->getArrows()) {
        b2Body* body = ball->getBody();
        awake += body->IsAwake() && body->IsEnabled();
        bullets += body->IsBullet() && body->IsAwake() && body->IsEnabled();
        simulated += body->IsEnabled();
    }
    state.counters["balls"] = static_cast<double>(game->getArrows().size());
    state.counters["awake"] = awake;
    state.counters["awake_bullets"] = bullets;
    state.counters["simulated"] = simulated;
}
BENCHMARK(BM_UpdateWithSpentBalls)->Arg(5)->Arg(200)->Iterations(600)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// What balls in flight cost: level 7's frame update in the first second after N balls were
// fired at once, steeply up in a fan (they rise for about two seconds, so every frame measured
// has all of them in the air, none touching anything and each overlapping the others' boxes).
void BM_UpdateWithBallsInFlight(benchmark::State& state) {
    HeadlessGame setup;
    srand48(1);
    eng::Director::instance().runWithScene(KrGame::scene(6));
    eng::Director::instance().step(1.0f / 60.0f);
    KrGame* game = KrGame::instance();
    const eng::Vec2 at = game->getBow()->getPosition();
    const int balls = static_cast<int>(state.range(0));
    for (int i = 0; i < balls; ++i) {
        const double direction = degreesToRadians(80.0 + 20.0 * i / std::max(1, balls - 1));
        const float speed = 20.0f + static_cast<float>(i % 5);
        const b2Vec2 velocity(static_cast<float>(speed * std::cos(direction)),
                              static_cast<float>(speed * std::sin(direction)));
        game->launchArrow(static_cast<float>(90 - radiansToDegrees(direction)), velocity,
                          b2Vec2(at.x / kPixelsPerMetre, at.y / kPixelsPerMetre), false);
    }
    game->update(1.0f / 60.0f);  // the balls are made
    for (auto _ : state) game->update(1.0f / 60.0f);
    int flying = 0;
    for (HvArrow* ball : game->getArrows()) flying += !ball->getIsHit() && !ball->isSleeping();
    state.counters["balls"] = static_cast<double>(game->getArrows().size());
    state.counters["flying"] = flying;
}
BENCHMARK(BM_UpdateWithBallsInFlight)
    ->Arg(5)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(60)
    ->Repetitions(7)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

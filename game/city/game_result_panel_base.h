#pragma once

#include "engine/core/component.h"

namespace vexor {

/// The base of the result panels a game controller drives by direct calls (the city's, the colosseum's, the
/// pump-up's). Every operation does nothing here; a panel overrides those it shows.
class GameResultPanelBase : public engine::Component {
public:
    virtual void ShowBossResult(int starCount, int score, int level, int exp, int expSlider) {}
    virtual void ShowFinalResult(int starCount, int bossScore, int gameScore, int calorie, int enemyKilled, int level,
                                 int exp, int expSlider) {}
    virtual void ShowFinalResultColoseum(int starCount, int gameScore, int calorie, int enemyKilled, int level, int exp,
                                         int expSlider) {}
    virtual void CloseBossResult() {}
    virtual void CloseFinalResult() {}

    /// "Excelent" for 3 stars, "Great" for 2, "Nice" for anything else.
    static const char* GetResultQuote(int star) { return star == 3 ? "Excelent" : star == 2 ? "Great" : "Nice"; }
};

}  // namespace vexor

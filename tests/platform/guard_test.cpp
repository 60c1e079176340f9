/*
 * Tests Guarded: it runs a callable, catches whatever the callable throws, shows the failure
 * through the prompter as an error box with an OK button, and then returns so that later code
 * runs. The scripted prompter is given one mrOk answer for each box expected. A second test checks
 * that a message holding UTF-8 text or Latin-1 bytes is shown as the same characters.
 */
#include "platform/guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/scripted_prompter.h"

TEST(Guarded, ShowsAnyEscapingFailureInTheErrorBoxAndGoesOn) {
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  prompter.AnswerMessage(mrOk);
  bool ranAfter = false;
  // The exception's what() text becomes the box's text unchanged.
  Guarded([] { throw std::runtime_error("Instrument Not Responding"); });
  // A thrown value that is not an exception still gives a box, checked only for non-empty text.
  Guarded([] { throw 42; });
  // A third call that throws nothing must still run after the two failures.
  Guarded([&] { ranAfter = true; });
  ASSERT_EQ(prompter.Prompts().size(), 2u);
  EXPECT_EQ(prompter.Prompts()[0].text, QStringLiteral("Instrument Not Responding"));
  EXPECT_EQ(prompter.Prompts()[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(prompter.Prompts()[0].buttons, TMsgDlgButtons{mbOK});
  EXPECT_FALSE(prompter.Prompts()[1].text.isEmpty());
  EXPECT_TRUE(ranAfter);
}

// A message carries a path as the program built it (UTF-8), or a text of the
// indicator's (Latin-1): each shows as its own characters.
TEST(Guarded, AMessageShowsAPathWithAccentsAndTheIndicatorsLatin1AsTheyAre) {
  TScriptedPrompter prompter;
  prompter.AnswerMessage(mrOk);
  prompter.AnswerMessage(mrOk);
  const QString path = QStringLiteral("/home/tech/Kunde M\u00fcller/x.vis");
  Guarded([&] { throw std::runtime_error(QStringLiteral("Cannot create file \"%1\".").arg(path).toStdString()); });
  // The literal is split after \xDF so that the "e" that follows is not read as part of the hex
  // escape.
  Guarded([] { throw std::runtime_error("Invalid Setting: Gr\xF6\xDF" "e"); });
  EXPECT_EQ(prompter.Messages(), (std::vector<QString>{QStringLiteral("Cannot create file \"%1\".").arg(path),
                                                       QStringLiteral("Invalid Setting: Gr\u00f6\u00dfe")}));
}

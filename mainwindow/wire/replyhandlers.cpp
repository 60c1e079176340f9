/*
 * Turns each reply line into a verdict for the waiting Request. Replies that carry only values are
 * parsed after the context's prefix is put in front of them. The numeric handlers load the context
 * or the working model only when every field they read parses within its bounds. Anything else
 * leaves the Request waiting.
 */
#include "mainwindow/wire/replyhandlers.h"

#include "protocol/settingsmodel.h"

namespace {

// These bounds go to the parser for fields read as plain numbers, so they apply alike to weights,
// settings and calibration status.
constexpr int32_t kMinValue = -99999;
constexpr int32_t kMaxValue = 999999;

bool ParsePrefixed(TReplyContext& context, const std::string& reply) {
  // The prefix goes in front so that a reply carrying only values parses like a full reply to the
  // command.
  return context.parser.ParseReply(context.prefix + reply, false, true);
}

// The indicator's port numbering starts at firstPort; the model counts from 0.
TReplyVerdict PortReply(TReplyContext& context, const std::string& reply, int32_t firstPort) {
  int32_t value = 0;
  // A reply that does not parse, or whose field 0 lies outside firstPort..9999, is taken as no
  // answer to this command.
  if (!ParsePrefixed(context, reply) || !context.parser.GetInteger(0, value, firstPort, 9999))
    return TReplyVerdict::Wait;
  // For example, a reply of 3 with firstPort 1 stores port 2 in the model and keeps 3 in
  // replyValue. With no model set, only replyValue is loaded.
  if (context.model) context.model->SetWFP(value - firstPort);
  context.replyValue = value;
  return TReplyVerdict::Accept;
}

}  // namespace

TReplyVerdict AckReply(TReplyContext&, const std::string& reply) {
  if (reply == "0") return TReplyVerdict::Accept;
  if (reply == "?") return TReplyVerdict::Fail;
  // Any other text is left to a later reply or the time-out.
  return TReplyVerdict::Wait;
}

TReplyVerdict SetReply(TReplyContext& context, const std::string& reply) {
  const TReplyVerdict verdict = AckReply(context, reply);
  if (verdict == TReplyVerdict::Fail) context.failureMessage = "Invalid Setting";
  return verdict;
}

TReplyVerdict IntegerReply(TReplyContext& context, const std::string& reply) {
  int32_t value = 0;
  if (!ParsePrefixed(context, reply) || !context.parser.GetInteger(0, value, kMinValue, kMaxValue))
    return TReplyVerdict::Wait;
  context.replyValue = value;
  return TReplyVerdict::Accept;
}

TReplyVerdict CalStatusReply(TReplyContext& context, const std::string& reply) {
  int32_t value = 0;
  // Field 0 is not checked; only field 1 is kept.
  if (!ParsePrefixed(context, reply) || !context.parser.GetInteger(1, value, kMinValue, kMaxValue))
    return TReplyVerdict::Wait;
  context.calStatus = value;
  return TReplyVerdict::Accept;
}

TReplyVerdict WfpReply(TReplyContext& context, const std::string& reply) { return PortReply(context, reply, 0); }

TReplyVerdict w840::WfpReply(TReplyContext& context, const std::string& reply) { return PortReply(context, reply, 1); }

TReplyVerdict LinPointReply(TReplyContext& context, const std::string& reply) {
  int32_t point = 0, percent = 0, weight = 0;
  // All three fields must parse before anything is written, so a reply that fits only in part
  // loads nothing.
  if (!ParsePrefixed(context, reply) || !context.parser.GetInteger(0, point, 1, 10) ||
      !context.parser.GetInteger(1, percent, -150, 150) ||
      !context.parser.GetInteger(2, weight, kMinValue, kMaxValue))
    return TReplyVerdict::Wait;
  if (context.model) {
    // The check above holds point to 1..10, so the slot is 0..9: point 3 writes slot 2.
    context.model->LinPercent[static_cast<std::size_t>(point - 1)] = percent;
    context.model->LinWeight[static_cast<std::size_t>(point - 1)] = weight;
  }
  // The settings pages are told even when no model is set.
  if (context.settingsChanged) context.settingsChanged();
  return TReplyVerdict::Accept;
}

TReplyVerdict CalDataReply(TReplyContext& context, const std::string& reply) {
  if (reply == "?") {
    context.failureMessage = "Invalid Setting";
    return TReplyVerdict::Fail;
  }
  // rfind at position 0 tests whether the reply begins with the prefix. Another block's reply is
  // left waiting.
  if (reply.rfind(context.prefix, 0) != 0) return TReplyVerdict::Wait;
  context.calData = reply;
  return TReplyVerdict::Accept;
}

TReplyVerdict StepReply(TReplyContext&, const std::string& reply) {
  // Only the first character is looked at.
  return reply.starts_with('"') ? TReplyVerdict::Accept : TReplyVerdict::Wait;
}

TReplyVerdict ClearWaitReply(TReplyContext&, const std::string&) { return TReplyVerdict::Accept; }

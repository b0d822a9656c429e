/*
 * Keeps only the last SESSDATA pair: what follows the final "SESSDATA=", cut at the first ";"
 * after it.
 */
#include "app/session_cookie.h"

#include "text/cutting.h"
#include "text/search.h"

Text SessdataPairOnly(const Text& cookie) {
  const Text lastPair = "SESSDATA=" + TextRightOfLast(cookie, "SESSDATA=");
  if (FindText(lastPair, ";") == -1) return lastPair;
  return "SESSDATA=" + TextBetween(lastPair, "SESSDATA=", ";");
}

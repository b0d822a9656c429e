/*
 * Holds, as one ASCII string constant, the JavaScript each JsonDocument engine runs before its
 * value is declared. The get__ helpers tell arrays from plain objects through
 * Object.prototype.toString, since typeof says 'object' for both. get__name_All joins the names of
 * non-function members with CRLF. get__extend appends array elements or, for objects, overwrites
 * target members that are primitive or undefined and merges those that are objects, skipping
 * function members. get__nodeValue pushes onto a global str_all that it never creates, so that
 * array must exist before the call. The JSON and toJSON helpers are installed only where the
 * engine lacks them, and the fallback parse rejects any text whose tokens leave more than
 * structural characters before it evaluates it.
 */
#include "script/json_support_script.h"

namespace {

// The JSON fallback stays idle where the engine has its own JSON object, as Duktape does.
constexpr char kScript[] = R"JS(
function get__nodeValue(str_json, recursion) {
  for (var str_name in str_json) {
    var str_member = str_json[str_name];
    var str_kind = Object.prototype.toString.call(str_member);
    if (str_kind == '[object Object]' || str_kind == '[object Array]') {
      if (recursion) get__nodeValue(str_member, recursion);
    } else if (str_kind == '[object String]' || str_kind == '[object Number]' ||
               str_kind == '[object Boolean]') {
      str_all.push(str_member);
    }
  }
  return str_all;
}

function get__count(c) {
  return Object.prototype.toString.call(c) == '[object Array]' ? c.length : 0;
}

function get__name_All(a) {
  if (Object.prototype.toString.call(a) != '[object Object]') return '';
  var str_names = [];
  for (var str_name in a) {
    if (typeof a[str_name] != 'function') str_names.push(str_name);
  }
  return str_names.join('\r\n');
}

function get__extend(target, source) {
  if (Object.prototype.toString.call(target) == '[object Array]') {
    for (var i = 0; i < source.length; i++) target.push(source[i]);
    return target;
  }
  for (var str_name in source) {
    switch (typeof target[str_name]) {
    case 'string':
    case 'number':
    case 'boolean':
    case 'undefined':
      target[str_name] = source[str_name];
      break;
    case 'object':
      target[str_name] = get__extend(target[str_name], source[str_name]);
      break;
    }
  }
  return target;
}

(function () {
  var kindOf = function (value) { return Object.prototype.toString.call(value); };
  var hasOwn = function (object, name) { return Object.prototype.hasOwnProperty.call(object, name); };
  var unicodeEscape = function (character) {
    return '\\u' + ('0000' + character.charCodeAt(0).toString(16)).slice(-4);
  };

  if (typeof JSON != 'object') JSON = {};

  if (typeof Date.prototype.toJSON != 'function') {
    var twoDigits = function (number) { return number < 10 ? '0' + number : String(number); };
    Date.prototype.toJSON = function () {
      if (!isFinite(this.valueOf())) return null;
      return this.getUTCFullYear() + '-' + twoDigits(this.getUTCMonth() + 1) + '-' +
             twoDigits(this.getUTCDate()) + 'T' + twoDigits(this.getUTCHours()) + ':' +
             twoDigits(this.getUTCMinutes()) + ':' + twoDigits(this.getUTCSeconds()) + 'Z';
    };
    String.prototype.toJSON = Number.prototype.toJSON = Boolean.prototype.toJSON = function () {
      return this.valueOf();
    };
  }

  if (typeof JSON.stringify != 'function') {
    var mustEscape =
      /[\\"\x00-\x1f\x7f-\x9f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
    var shortEscapes = {'\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r',
                        '"': '\\"', '\\': '\\\\'};
    var quote = function (text) {
      return '"' + text.replace(mustEscape, function (character) {
        return hasOwn(shortEscapes, character) ? shortEscapes[character] : unicodeEscape(character);
      }) + '"';
    };
    var layout = function (open, parts, close, indent, outerIndent) {
      if (parts.length == 0) return open + close;
      if (!indent) return open + parts.join(',') + close;
      var inner = outerIndent + indent;
      return open + '\n' + inner + parts.join(',\n' + inner) + '\n' + outerIndent + close;
    };

    JSON.stringify = function (value, replacer, space) {
      var indent = '', replacerFunction, keyList;
      if (typeof space == 'number') {
        for (var n = 0; n < space; n++) indent += ' ';
      } else if (typeof space == 'string') {
        indent = space;
      }
      if (typeof replacer == 'function') {
        replacerFunction = replacer;
      } else if (replacer) {
        if (typeof replacer != 'object' || typeof replacer.length != 'number') {
          throw new Error('JSON.stringify');
        }
        keyList = [];
        for (var r = 0; r < replacer.length; r++) {
          if (typeof replacer[r] == 'string') keyList.push(replacer[r]);
        }
      }

      var write = function (key, holder, outerIndent) {
        var member = holder[key];
        if (member && typeof member == 'object' && typeof member.toJSON == 'function') {
          member = member.toJSON(key);
        }
        if (replacerFunction) member = replacerFunction.call(holder, key, member);
        if (member && typeof member == 'object') {
          var kind = kindOf(member);
          if (kind == '[object Number]') member = Number(member);
          else if (kind == '[object String]') member = String(member);
          else if (kind == '[object Boolean]') member = member.valueOf();
        }
        switch (typeof member) {
        case 'string':
          return quote(member);
        case 'number':
          return isFinite(member) ? String(member) : 'null';
        case 'boolean':
          return String(member);
        case 'object':
          if (member === null) return 'null';
          var innerIndent = outerIndent + indent, parts = [], text, i;
          if (kindOf(member) == '[object Array]') {
            for (i = 0; i < member.length; i++) {
              text = write(String(i), member, innerIndent);
              parts.push(text === undefined ? 'null' : text);
            }
            return layout('[', parts, ']', indent, outerIndent);
          }
          var names = keyList;
          if (!names) {
            names = [];
            for (var name in member) {
              if (hasOwn(member, name)) names.push(name);
            }
          }
          for (i = 0; i < names.length; i++) {
            text = write(names[i], member, innerIndent);
            if (text !== undefined) parts.push(quote(names[i]) + (indent ? ': ' : ':') + text);
          }
          return layout('{', parts, '}', indent, outerIndent);
        }
        return undefined;
      };
      return write('', {'': value}, '');
    };
  }

  if (typeof JSON.parse != 'function') {
    var unsafeInScript =
      /[\u0000\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
    JSON.parse = function (text, reviver) {
      text = String(text).replace(unsafeInScript, unicodeEscape);
      var shape = text.replace(/\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})/g, '@')
                      .replace(/"[^"\\\n\r]*"|true|false|null|-?\d+(?:\.\d*)?(?:[eE][+\-]?\d+)?/g, ']')
                      .replace(/(?:^|:|,)(?:\s*\[)+/g, '');
      if (!/^[\],:{}\s]*$/.test(shape)) throw new SyntaxError('JSON.parse');
      var result = eval('(' + text + ')');
      if (typeof reviver != 'function') return result;
      var revive = function (holder, key) {
        var member = holder[key];
        if (member && typeof member == 'object') {
          for (var name in member) {
            if (!hasOwn(member, name)) continue;
            var revived = revive(member, name);
            if (revived === undefined) delete member[name];
            else member[name] = revived;
          }
        }
        return reviver.call(holder, key, member);
      };
      return revive({'': result}, '');
    };
  }

  if (!Object.prototype.toJSONString) {
    Object.prototype.toJSONString = function (filter) { return JSON.stringify(this, filter); };
    Object.prototype.parseJSON = function (filter) { return JSON.parse(this, filter); };
  }
})();
)JS";

} // namespace

// The pointer refers to a static array, so it stays valid for the whole program and every call
// gives the same null-terminated text.
const char* JsonSupportScript() { return kScript; }

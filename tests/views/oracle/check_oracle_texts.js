// Parses every Oracle statement text of the program with an Oracle SQL grammar and holds it to
// what Oracle 7 accepts (no ANSI JOIN, no CASE, no WITH); checks that the text a database we do
// not recognise gets carries no Oracle outer-join sign.
//   node check_oracle_texts.js NODE_MODULES_DIR STATEMENT_DUMP_PROGRAM
// The statements come from the program itself (quorlin-statements prints them as JSON). Known
// good and bad texts run first, so a grammar that accepted anything would fail the check.
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');

const [modules, dumper] = process.argv.slice(2);
if (!modules || !dumper) {
  console.error('usage: node check_oracle_texts.js NODE_MODULES_DIR STATEMENT_DUMP_PROGRAM');
  process.exit(2);
}
const sql = require(path.join(modules, 'antlr4ts-sql'));
const grammar = new sql.antlr4tsSQL(sql.SQLDialect.PLSQL);

// Parse-tree nodes of what came after Oracle 7.
const newer = {
  Join_clauseContext: 'ANSI JOIN',
  Searched_case_statementContext: 'CASE',
  Simple_case_statementContext: 'CASE',
  Subquery_factoring_clauseContext: 'WITH',
};

// The syntax errors, the statements and the newer constructs found in one text.
function parse(text) {
  const errors = [];
  const listener = {
    syntaxError: (_recognizer, _symbol, line, column, message) =>
      errors.push(`${line}:${column} ${message.length > 120 ? message.slice(0, 120) + '…' : message}`),
  };
  const parser = grammar.getParser(grammar.getTokens(text, [listener]), [listener]);
  const tree = grammar.getParseTree(parser);
  const constructs = new Set();
  let outerJoinSigns = 0;
  (function walk(node) {
    const kind = node.constructor.name;
    if (newer[kind]) constructs.add(newer[kind]);
    if (kind === 'Outer_join_signContext') ++outerJoinSigns;
    for (let i = 0; i < node.childCount; ++i) walk(node.getChild(i));
  })(tree);
  let statements = 0;
  for (let i = 0; i < tree.childCount; ++i)
    if (tree.getChild(i).constructor.name === 'Unit_statementContext') ++statements;
  return { errors, statements, constructs: [...constructs].sort(), outerJoinSigns };
}

// What an Oracle 7 text must be: one statement, no syntax error, nothing newer.
function oracle7Faults(text) {
  const r = parse(text);
  const faults = r.errors.map((e) => `syntax error ${e}`);
  if (r.errors.length === 0 && r.statements !== 1) faults.push(`${r.statements} statements, not one`);
  for (const c of r.constructs) faults.push(`${c} is not Oracle 7`);
  return faults;
}

let failed = 0;
function expect(what, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
  if (!ok) ++failed;
}

const controls = [
  { text: 'SELECT a.x FROM a, b WHERE a.id = b.id (+) AND a.y = ? ORDER BY a.x', faults: [] },
  { text: 'SELECT round(MONTHS_BETWEEN(SYSDATE, p.d), 2) c FROM p', faults: [] },
  { text: 'SELECT a.x FROM a, b WHERE a.id = b.id (+ ORDER BY a.x', faults: ['syntax error'] },
  { text: 'SELECT a.x FROM', faults: ['syntax error'] },
  { text: 'SELECT a.x FROM a; SELECT b.x FROM b', faults: ['2 statements, not one'] },
  { text: 'SELECT a.x FROM a LEFT JOIN b ON a.id = b.id', faults: ['ANSI JOIN is not Oracle 7'] },
  { text: 'SELECT CASE WHEN a.x = 1 THEN 2 END FROM a', faults: ['CASE is not Oracle 7'] },
  { text: 'SELECT CASE a.x WHEN 1 THEN 2 END FROM a', faults: ['CASE is not Oracle 7'] },
  { text: 'WITH q AS (SELECT 1 FROM dual) SELECT * FROM q', faults: ['WITH is not Oracle 7'] },
];
for (const c of controls) {
  const got = oracle7Faults(c.text);
  const same = got.length === c.faults.length && c.faults.every((f, i) => got[i].startsWith(f));
  expect(`control ${JSON.stringify(c.text)}`, same, `expected [${c.faults.join('; ')}], got [${got.join('; ')}]`);
}
expect('control: an outer-join sign is seen', parse(controls[0].text).outerJoinSigns === 1);

const dump = JSON.parse(execFileSync(dumper, { encoding: 'utf8', timeout: 30000 }));
const statements = dump.statements || [];
expect('the program lists its statements', statements.length > 0);
for (const s of statements) {
  const faults = oracle7Faults(s.oracle);
  expect(`${s.name}: Oracle text is Oracle 7 SQL`, faults.length === 0, `${faults.join('; ')} in ${s.oracle}`);
  const unrecognised = parse(s.unrecognised);
  expect(`${s.name}: an unrecognised database gets no outer-join sign`,
         unrecognised.outerJoinSigns === 0 && !/\(\s*\+\s*\)/.test(s.unrecognised), s.unrecognised);
}
console.log(`${statements.length} statements, ${failed} failures`);
process.exit(failed === 0 ? 0 : 1);

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an Access file with mdb-reader and prints what it finds as JSON lines:
// first {"tables": [...], "table": NAME, "rowCount": N, "columns": [{name, type, size}]},
// then one JSON array per row (the values in column order).
// usage: node read_mdb.mjs FILE TABLE
import { readFileSync, writeSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, tableName] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));
const table = reader.getTable(tableName);
const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type, size: c.size }));
const out = (line) => {
  const b = Buffer.from(line + "\n", "utf8");
  for (let at = 0; at < b.length; ) at += writeSync(1, b, at);
};
out(JSON.stringify({ tables: reader.getTableNames(), table: table.name, rowCount: table.rowCount, columns }));
const names = columns.map((c) => c.name);
// In slices, so a large table is never held twice.
const step = 2000;
for (let offset = 0; offset < table.rowCount; offset += step) {
  for (const row of table.getData({ rowOffset: offset, rowLimit: step })) out(JSON.stringify(names.map((n) => row[n])));
}

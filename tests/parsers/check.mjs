// Reads an export with the parser of its format's own project, as the tools that use the
// format would: `node check.mjs dbml FILE`, `node check.mjs mermaid FILE`,
// `node check.mjs json-schema SCHEMA FILE`. Exit status 0 when the parser accepts the text;
// otherwise 1 with the parser's message on standard error, 2 for a wrong call. For DBML the
// model the parser read is printed as JSON, so that a test can compare it with what was meant.
import { readFileSync } from 'node:fs';

const [format, ...files] = process.argv.slice(2);
const read = (file) => readFileSync(file, 'utf8');

const checks = {
  async dbml([file]) {
    const { Parser } = await import('@dbml/core');
    // The whole model, not only the syntax: names that refer to nothing are refused too.
    const database = new Parser().parse(read(file), 'dbmlv2').export();
    const tables = database.schemas.flatMap((schema) => schema.tables).map((t) => ({
      name: t.name,
      note: t.note ?? '',
      fields: t.fields.map((f) => ({
        name: f.name,
        type: f.type.type_name,
        pk: Boolean(f.pk),
        unique: Boolean(f.unique),
        notNull: Boolean(f.not_null),
        default: f.dbdefault ? `${f.dbdefault.type}:${f.dbdefault.value}` : '',
        note: f.note ?? '',
      })),
      indexes: t.indexes.map((i) => ({
        name: i.name ?? '',
        columns: i.columns.map((c) => `${c.type}:${c.value}`),
        pk: Boolean(i.pk),
        unique: Boolean(i.unique),
        note: i.note ?? '',
      })),
    }));
    const refs = database.schemas.flatMap((schema) => schema.refs).map((r) => ({
      name: r.name ?? '',
      endpoints: r.endpoints.map((e) => ({ table: e.tableName, fields: e.fieldNames, relation: e.relation })),
      onDelete: r.onDelete ?? '',
      onUpdate: r.onUpdate ?? '',
    }));
    process.stdout.write(JSON.stringify({ tables, refs }, null, 2) + '\n');
  },
  async mermaid([file]) {
    const { default: mermaid } = await import('mermaid');
    await mermaid.parse(read(file));
  },
  async 'json-schema'([schemaFile, file]) {
    const { default: Ajv2020 } = await import('ajv/dist/2020.js');
    const validate = new Ajv2020({ allErrors: true, strict: true }).compile(JSON.parse(read(schemaFile)));
    if (!validate(JSON.parse(read(file)))) throw new Error(JSON.stringify(validate.errors, null, 2));
  },
};

const arguments_ = { dbml: 1, mermaid: 1, 'json-schema': 2 };
const check = checks[format];
if (!check || files.length !== arguments_[format]) {
  console.error('usage: node check.mjs dbml FILE | mermaid FILE | json-schema SCHEMA FILE');
  process.exit(2);
}
try {
  await check(files);
} catch (e) {
  console.error(e?.diags ? e.diags.map((d) => `${d.location?.start?.line}:${d.location?.start?.column}: ${d.message}`).join('\n') : String(e?.message ?? e));
  process.exit(1);
}

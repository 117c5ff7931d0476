#!/usr/bin/env node
// Checks glTF models (.gltf, .glb) with the glTF validator that tools/install-deps puts in
// tools/node_modules. Arguments are files or folders (searched for models). Prints each error and
// ends with status 1 if any model has one; warnings are counted, not failed on.
'use strict';
const fs = require('fs');
const path = require('path');
let validator;
try {
    validator = require(path.join(__dirname, 'node_modules', 'gltf-validator'));
} catch (e) {
    console.log('validate-models: the glTF validator is not installed: run tools/install-deps');
    process.exit(1);
}

function modelsIn(target) {
    if (!fs.statSync(target).isDirectory()) return [target];
    return fs.readdirSync(target, {withFileTypes: true})
        .sort((a, b) => a.name.localeCompare(b.name))
        .flatMap((entry) => {
            const full = path.join(target, entry.name);
            if (entry.isDirectory()) return modelsIn(full);
            return /\.(gltf|glb)$/i.test(entry.name) ? [full] : [];
        });
}

// Files a model names are read from beside it or below, as the engine reads them.
function readBeside(model) {
    const folder = path.resolve(path.dirname(model));
    return (uri) => new Promise((resolve, reject) => {
        const file = path.resolve(folder, decodeURIComponent(uri));
        if (path.relative(folder, file).startsWith('..')) {
            reject(`${uri} is outside the model's folder`);
            return;
        }
        fs.readFile(file, (err, data) => (err ? reject(err.toString()) : resolve(data)));
    });
}

async function validate(model) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(model)), {
        uri: path.basename(model),
        maxIssues: 0,
        externalResourceFunction: readBeside(model),
    });
    const errors = report.issues.messages.filter((m) => m.severity === 0);
    for (const e of errors) console.log(`${model}: ${e.code} at ${e.pointer || '/'}: ${e.message}`);
    return {errors: errors.length, warnings: report.issues.numWarnings};
}

async function main() {
    const models = process.argv.slice(2).flatMap(modelsIn);
    let errors = 0;
    let warnings = 0;
    for (const model of models) {
        try {
            const r = await validate(model);
            errors += r.errors;
            warnings += r.warnings;
        } catch (e) {
            console.log(`${model}: cannot be validated: ${e}`);
            errors += 1;
        }
    }
    console.log(`${models.length} models checked: ${errors} errors, ${warnings} warnings`);
    process.exitCode = errors > 0 ? 1 : 0;
}

main();

// The page: the choice of program and example folder, the run of the
// program (keys from the person, or from ?keys= as --keys takes them), the
// downloads and uploads of the folder's files, and the netlist import.
//   index.html?program=loopcheck&example=sallen_key&keys=Enter%20Esc
"use strict";

(async () => {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const programs = ["koru", "tolscan", "loopcheck", "dualfn"];
  const program = programs.includes(params.get("program")) ? params.get("program") : "loopcheck";
  const keys = params.get("keys");
  const status = (text) => { $("status").textContent = text; };

  const examples = await (await fetch("examples/index.json")).json();
  const example = examples[params.get("example")] ? params.get("example") : "top";
  for (const name of Object.keys(examples)) $("example").add(new Option(name, name, false, name === example));
  $("program").value = program;
  $("start").onclick = () => {
    const next = new URLSearchParams({ program: $("program").value, example: $("example").value });
    location.search = next.toString();
  };

  // Loads a module of the site (a program or koru-import) by its script.
  const loadScript = (src) => new Promise((resolve, reject) => {
    const s = document.createElement("script");
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error("cannot load " + src));
    document.head.appendChild(s);
  });

  const device = KoruPc.makeDevice($("screen"), $("screen-text"), status);
  const output = [];
  let folder = "";
  let running = true;
  await loadScript(program + ".js");
  const module = await createKoru({
    koru: device,
    print: (line) => output.push(line),
    printErr: (line) => output.push(line),
    preRun: [(m) => {
      m.addRunDependency("data");
      KoruPc.mountData(m)
        .then(() => KoruPc.copyExample(m, examples, example, false))
        .then((f) => { folder = f; m.FS.chdir(f); m.removeRunDependency("data"); })
        .catch((e) => status(String(e)));
    }],
    onExit: (code) => {
      running = false;
      status(program + " ended (status " + code + ")" + (output.length ? ": " + output.join(" ") : ""));
      listFiles();
      // The run is over when its files are kept.
      KoruPc.saveData(module).then(() => { document.body.dataset.exitStatus = String(code); });
    },
  });

  device.onFinished = () => {
    // A scripted run leaves its final picture (and the one with the text
    // cursor, when it shows) for whoever drives the page.
    if (keys === null) return;
    const pictures = device.pictures();
    document.body.dataset.screenPng = pictures.plain;
    if (pictures.cursor) document.body.dataset.cursorPng = pictures.cursor;
  };
  $("screen").addEventListener("keydown", (e) => device.press(e));
  document.addEventListener("keydown", (e) => {
    if (e.target === document.body) device.press(e);
  });
  $("screen").focus();
  const saver = setInterval(() => { if (running) KoruPc.saveData(module); else clearInterval(saver); }, 3000);

  // Files: download, upload, restore, list.
  const download = (name) => {
    const path = folder + "/" + name;
    if (!module.FS.analyzePath(path).exists) { status(name + " is not in the folder yet"); return; }
    const url = URL.createObjectURL(new Blob([module.FS.readFile(path)]));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  };
  const listFiles = () => {
    $("file-list").replaceChildren(...module.FS.readdir(folder).filter((n) => n !== "." && n !== "..")
      .map((n) => { const li = document.createElement("li"); li.textContent = n; return li; }));
  };
  $("download-datafile").onclick = () => download("DATAFILE.DAT");
  $("download-printout").onclick = () => download("LPT1.PRN");
  $("upload").onchange = async () => {
    for (const file of $("upload").files)
      module.FS.writeFile(folder + "/" + file.name, new Uint8Array(await file.arrayBuffer()));
    await KoruPc.saveData(module);
    listFiles();
    status("uploaded into " + example + "; restart the program to open them");
  };
  $("reset-example").onclick = async () => {
    await KoruPc.copyExample(module, examples, example, true);
    await KoruPc.saveData(module);
    listFiles();
    status("the example's files are restored; restart the program to open them");
  };

  // The import: koru-import in a module of its own, on the same folder.
  $("import-run").onclick = async () => {
    await KoruPc.saveData(module);
    if (typeof createKoruImport === "undefined") await loadScript("koru-import.js");
    const lines = [];
    const importer = await createKoruImport({
      print: (l) => lines.push(l),
      printErr: (l) => lines.push(l),
      preRun: [(m) => {
        m.addRunDependency("data");
        KoruPc.mountData(m).then(() => { m.FS.chdir(folder); m.removeRunDependency("data"); });
      }],
    });
    importer.FS.writeFile("NETLIST.CIR", $("netlist").value);
    const args = ["NETLIST.CIR"];
    for (const [option, field] of [["--output", "import-output-node"], ["--normalize", "import-normalize"],
                                   ["--title", "import-title"], ["--sns", "import-sns"]])
      if ($(field).value.trim()) args.push(option, $(field).value.trim());
    args.push(...($("import-more").value.match(/"[^"]*"|\S+/g) || []).map((a) => a.replace(/^"|"$/g, "")));
    let code = 0;
    try { code = importer.callMain(args); } catch (e) { code = e.status === undefined ? 1 : e.status; }
    await KoruPc.saveData(importer);
    $("import-output").textContent = lines.join("\n") + "\n(status " + code + ")";
    status(code === 0 ? "imported into " + example + "; restart the program to open it" : "the import failed");
  };

  const args = keys !== null ? ["--keys", keys] : [];
  status(program + " in " + example + (keys === null ? ": click the screen and type" : ""));
  module.callMain(args);
  listFiles();
})();

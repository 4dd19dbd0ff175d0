// The data log (datalog.bin in the data directory) in the page: a CSV file
// to download and a plot drawn on a canvas. The reading, naming and scaling
// are those of tools/datalog, which describes the file; both give the same
// CSV for the same file. No libraries: the plot is drawn with the canvas API.
"use strict";
(function () {
  const HEADER_SIZE = 19, VERSION = 2, RECORD_MARK = 0xff, NUM_ITEMS = 128;
  const RATES_MS = [1000, 5000, 10000, 30000, 60000];

  const INPUT_NAMES = ["AIL", "ELE", "THR", "RUD", "AUX2", "AUX3", "AUX4", "AUX5", "AUX6", "AUX7"];
  for (const [sw, n] of [["RUD DR", 3], ["ELE DR", 3], ["AIL DR", 3], ["GEAR", 2], ["MIX", 3], ["FMODE", 3],
                         ["HOLD", 2], ["TRN", 2]])
    for (let p = 0; p < n; p++) INPUT_NAMES.push(sw + p);

  // Telemetry families: [long name, form, decimals, unit, signed] per value.
  const n = (name, dec = 0, unit = "", signed = false, form = "num") => [name, form, dec, unit, signed];
  const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);
  const DEVO = [...[1, 2, 3].map((i) => n("TelemV" + i, 1, "V")),
                ...[1, 2, 3, 4].map((i) => n("TelemT" + i, 0, "°C", true, "devotemp")),
                ...[1, 2].map((i) => n("TelemRPM" + i))];
  const FRSKY = [n("TelemRSSI", 0, "dB"), n("TelemV1", 2, "V"), n("TelemV2", 2, "V"), n("LQI"), n("LRSSI", 0, "dB"),
                 n("TelemV5", 2, "V"), n("TelemVAmp", 2, "V"), n("TelemT1", 0, "°C", true, "temp"),
                 n("TelemT2", 0, "°C", true, "temp"), n("TelemRPM"), n("MinCell", 2, "V"), n("AllCell", 2, "V"),
                 ...range(1, 6).map((i) => n("C" + i, 2, "V")), n("Fuel", 0, "%"), n("Amps", 1, "A"),
                 n("Alt", 2, "m", true, "alt"), n("VSI", 2, "m", true, "alt"), n("DIS"),
                 ...range(24, 58).map((i) => n("FrST" + i))];
  const DSM = [..."ABLR"].map((c) => n("Fades" + c)).concat(
    [n("Loss"), n("Holds"), n("Volt1", 2, "V"), n("Volt2", 2, "V"), n("RPM"), n("Temp", 0, "°C", true, "temp"),
     n("Amps", 1, "A", true, "dsmamps"), n("Pbox.V1", 2, "V"), n("Pbox.V2", 2, "V"), n("Pbox.C1"), n("Pbox.C2"),
     n("PboxAV1", 0, "", false, "onoff"), n("PboxAV2", 0, "", false, "onoff"), n("PboxAC1", 0, "", false, "onoff"),
     n("PboxAC2", 0, "", false, "onoff"), n("AirSpd"), n("Alt.", 1, "m", true, "alt"),
     n("Alt.max", 1, "m", true, "alt")],
    [..."XYZ"].map((a) => n("g -> " + a, 2, "g", true)), [..."XYZ"].map((a) => n("g max " + a, 2, "g", true)),
    [n("g min Z", 2, "g", true), n("Jc.Stat", 0, "", false, "jetstat"), n("Jc.THR", 0, "%"), n("Jc.V1", 2, "V"),
     n("Jc.V2", 2, "V"), n("Jc.RPM"), n("Jc.Temp", 0, "°C", false, "temp"), n("Jc.Off", 0, "", false, "jetoff"),
     n("RxCap.A", 2, "A", true), n("RxCap.C", 1, "", true), n("RxCap.V", 2, "V"), n("BtCap.A", 1, "A", true),
     n("BtCap.C", 0, "", true), n("BtCap.T", 1, "°C", false, "temp"), n("Var.Alt", 1, "m", true, "alt")],
    range(1, 6).map((i) => n("Var.CR" + i, 1, "m", true, "alt")),
    [n("ESC.A1", 2, "A"), n("ESC.A2", 1, "A"), n("ESC.V1", 2, "V"), n("ESC.V2", 2, "V"),
     n("ESC.T1", 1, "°C", false, "temp"), n("ESC.T2", 1, "°C", false, "temp"), n("ESC.RPM"), n("ESC.THR", 1, "%"),
     n("ESC.PWR", 1, "%")]);
  const RAW = range(1, 58).map((i) => n("Telem" + i));
  const FAMILIES = { raw: RAW, devo: DEVO, frsky: FRSKY, dsm: DSM };

  const JET_STATUS = ["OFF", "WAIT FOR RPM", "IGNITE", "ACCELERATE", "STABILIZE", "LEARN HIGH", "LEARN LOW", "?",
    "SLOW DOWN", "MANUAL", "AUTO OFF", "RUN", "ACCELERATION DELAY", "SPEED REG", "TWO SHAFT REGULATE", "PRE HEAT",
    "PRE HEAT 2", "MAIN F START", "", "KERO FULL ON", "MAX STATE"];
  const JET_OFF = ["NA", "OFF BY RC", "OVER TEMPERATURE", "IGNITION TIMEOUT", "ACCELERATION TIMEOUT",
    "ACCELERATION TOO SLOW", "OVER RPM", "LOW RPM OFF", "LOW BATTERY", "AUTO OFF", "LOW TEMP OFF", "HIGH TEMP OFF",
    "GLOW PLUG DEFECTIVE", "WATCH DOG TIMER", "FAIL SAFE OFF", "MANUAL OFF", "POWER BATT FAIL", "TEMP SENSOR FAIL",
    "FUEL FAIL", "PROP FAIL", "2nd ENGINE FAIL", "2nd ENGINE DIFFERENTIAL TOO HIGH", "2nd ENGINE NO COMMUNICATION",
    "MAX OFF CONDITION"];
  const CLOCK_EPOCH_MS = Date.UTC(2012, 0, 1);

  const itemSize = (i) => (i < 62 ? 2 : i < 123 ? 1 : i === 123 ? 8 : 4);
  const recordSize = (items) => 1 + items.reduce((s, i) => s + itemSize(i), 0);
  const telemDesc = (telem, item) => telem[item - 4] || RAW[item - 4];
  const hex2 = (b) => b.toString(16).toUpperCase().padStart(2, "0");
  const pad = (v, w) => String(v).padStart(w, "0");
  const count = (k, what) => k + " " + what + (k === 1 ? "" : "s");

  function uint(bytes, at, size) {
    let v = 0;
    for (let k = size - 1; k >= 0; k--) v = v * 256 + bytes[at + k];
    return v;
  }
  function sint(bytes, at, size) {
    const v = uint(bytes, at, size), half = 2 ** (8 * size - 1);
    return v >= half ? v - 2 * half : v;
  }
  function fixed(value, dec) {
    if (!dec) return String(value);
    const mag = Math.abs(value), p = 10 ** dec;
    return (value < 0 ? "-" : "") + Math.floor(mag / p) + "." + pad(mag % p, dec);
  }
  function bcd(table, code) {
    if (code > 15) code -= 6;
    return code >= 0 && code < table.length ? table[code] : "";
  }
  function telemetryText(d, raw) {
    const [, form, dec, , signed] = d;
    const v = signed && raw >= 0x8000 ? raw - 0x10000 : raw;
    switch (form) {
      case "devotemp": return fixed(v === 0 ? 0 : v - 20, dec);
      case "onoff": return v ? "On" : "Off";
      case "jetstat": return bcd(JET_STATUS, v);
      case "jetoff": return bcd(JET_OFF, v);
      case "dsmamps": return fixed(Math.trunc((v * 196791) / 100000), dec);
      default: return fixed(v, dec);
    }
  }
  function dateText(d) {
    return d.getUTCFullYear() + "-" + pad(d.getUTCMonth() + 1, 2) + "-" + pad(d.getUTCDate(), 2) + " " +
      pad(d.getUTCHours(), 2) + ":" + pad(d.getUTCMinutes(), 2) + ":" + pad(d.getUTCSeconds(), 2);
  }

  function columnsOf(item, telem) {
    if (item < 4) return [["Timer" + (item + 1), "s"]];
    if (item < 62) { const d = telemDesc(telem, item); return [[d[0], d[3]]]; }
    if (item < 93) return [[INPUT_NAMES[item - 62], "%"]];
    if (item < 105) return [["Ch" + (item - 92), "%"]];
    if (item < 115) return [["Virt" + (item - 104), "%"]];
    if (item < 123) return [["PPM" + (item - 114), "%"]];
    return { 123: [["GPS Coords lat", "°"], ["GPS Coords long", "°"]], 124: [["GPS Alt.", "m"]],
             125: [["GPS Speed", "km/h"]], 126: [["GPS Time", ""]], 127: [["RTC Time", ""]] }[item];
  }
  function valuesOf(item, b, at, telem) {
    if (item < 4) return [String(sint(b, at, 2))];
    if (item < 62) return [telemetryText(telemDesc(telem, item), uint(b, at, 2))];
    if (item < 123) return [String(sint(b, at, 1))];
    if (item === 123) return [(sint(b, at, 4) / 3600000).toFixed(7), (sint(b, at + 4, 4) / 3600000).toFixed(7)];
    if (item === 124) return [fixed(sint(b, at, 4), 3)];
    const v = uint(b, at, 4);
    if (item === 125) return [fixed(Math.floor((v * 3600) / 1000), 3)];
    if (item === 126)
      return [(2000 + ((v >>> 26) & 0x3f)) + "-" + pad((v >>> 22) & 0x0f, 2) + "-" + pad((v >>> 17) & 0x1f, 2) + " " +
              pad((v >>> 12) & 0x1f, 2) + ":" + pad((v >>> 6) & 0x3f, 2) + ":" + pad(v & 0x3f, 2)];
    return [dateText(new Date(CLOCK_EPOCH_MS + v * 1000))];
  }

  // The blocks of the file: {items, records: [{t, at, items}], state, problem, end, size}.
  function parse(bytes) {
    const log = { items: new Set(), records: [], headers: 0, problem: null, state: "ok", end: 0, size: bytes.length };
    let pos = 0, items = null, rate = 0, t = null;
    while (pos < bytes.length) {
      const first = bytes[pos];
      if (first === 0) break;
      if (first === RECORD_MARK) {
        if (!items) { log.problem = "a record at offset " + pos + " comes before any header"; break; }
        const size = recordSize(items);
        if (pos + size > bytes.length) {
          log.problem = "the record at offset " + pos + " is cut: " + (bytes.length - pos) + " of its " + size +
            " bytes are in the file";
          break;
        }
        t = t === null ? 0 : t + RATES_MS[rate];
        log.records.push({ t, at: pos + 1, items });
        pos += size;
        continue;
      }
      if (pos + HEADER_SIZE > bytes.length) {
        log.problem = "the header at offset " + pos + " is cut: " + (bytes.length - pos) + " of its " + HEADER_SIZE +
          " bytes are in the file";
        break;
      }
      if (bytes[pos] !== VERSION || bytes[pos + 1] !== 12 || bytes[pos + 2] >= RATES_MS.length) {
        log.problem = "unknown block at offset " + pos + " (bytes " +
          [0, 1, 2].map((k) => hex2(bytes[pos + k])).join(" ") + ")";
        break;
      }
      items = [];
      for (let i = 0; i < NUM_ITEMS; i++) if ((bytes[pos + 3 + (i >> 3)] >> (i & 7)) & 1) items.push(i);
      items.forEach((i) => log.items.add(i));
      rate = bytes[pos + 2];
      log.headers++;
      pos += HEADER_SIZE;
    }
    log.end = pos;
    if (!log.problem) {
      for (let k = pos; k < bytes.length; k++)
        if (bytes[k]) {
          log.problem = "the data ends at offset " + pos + " but byte " + k + " after it is not zero (a lost block?)";
          break;
        }
    }
    if (log.problem) log.state = "damaged";
    else if (!log.records.length && !log.headers) log.state = "empty";
    else if (items && bytes.length - pos < recordSize(items)) log.state = "full";
    log.bytes = bytes;
    return log;
  }

  function summary(log) {
    const k = log.records.length, free = log.size - log.end;
    return {
      ok: count(k, "record") + ", " + count(free, "byte") + " free",
      empty: "the log is empty (no records)",
      full: "the log is full: " + count(k, "record") + ", " + count(free, "byte") + " of " + log.size + " unused",
      damaged: "the log is damaged: " + log.problem + "; " + count(k, "record") + " before it read",
    }[log.state];
  }

  function table(log, family) {
    const telem = FAMILIES[family] || RAW;
    const cols = [{ name: "time", unit: "s", item: null, k: 0 }];
    for (const item of [...log.items].sort((a, b) => a - b))
      columnsOf(item, telem).forEach(([name, unit], k) => cols.push({ name, unit, item, k }));
    const rows = log.records.map((r) => {
      const cells = {};
      let at = r.at;
      for (const item of r.items) { cells[item] = valuesOf(item, log.bytes, at, telem); at += itemSize(item); }
      return [String(r.t / 1000)].concat(cols.slice(1).map((c) => (cells[c.item] ? cells[c.item][c.k] : "")));
    });
    return { cols, rows };
  }

  function toCsv(tab) {
    const cell = (s) => (/[",\r\n]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s);
    return [tab.cols.map((c) => c.name)].concat(tab.rows).map((r) => r.map(cell).join(",")).join("\n") + "\n";
  }

  const COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f"];
  const numeric = (tab, i) => tab.rows.every((r) => r[i] === "" || isFinite(+r[i]));

  // Draws the chosen columns (default: the first eight that hold numbers)
  // over time; each column scaled to its own range, named with its range.
  function plot(canvas, tab, names) {
    const g = canvas.getContext("2d"), W = canvas.width, H = canvas.height;
    let idx = names && names.length ? names.map((nm) => tab.cols.findIndex((c) => c.name === nm)) :
      tab.cols.map((_, i) => i).filter((i) => i > 0 && numeric(tab, i)).slice(0, 8);
    idx = idx.filter((i) => i > 0 && numeric(tab, i));
    g.fillStyle = "#fff";
    g.fillRect(0, 0, W, H);
    g.font = "12px sans-serif";
    const L = 50, R = W - 10, T = 10, B = H - 30 - 16 * Math.ceil(idx.length / 2);
    g.strokeStyle = "#000";
    g.strokeRect(L, T, R - L, B - T);
    const times = tab.rows.map((r) => +r[0]);
    if (!times.length || !idx.length) {
      g.fillStyle = "#000";
      g.fillText(!times.length ? "no records in the data log" : "no numeric columns", L + 10, T + 20);
      return 0;
    }
    const t0 = times[0], t1 = Math.max(times[times.length - 1], t0 + 1);
    const x = (t) => L + ((t - t0) / (t1 - t0)) * (R - L);
    g.fillStyle = "#000";
    for (let k = 0; k <= 4; k++) {
      const t = t0 + ((t1 - t0) * k) / 4;
      g.fillText(String(Math.round(t)), x(t) - 8, B + 14);
    }
    g.fillText("time (s)", (L + R) / 2 - 20, B + 28);
    idx.forEach((i, k) => {
      const vals = tab.rows.map((r) => (r[i] === "" ? null : +r[i]));
      const set = vals.filter((v) => v !== null);
      const lo = Math.min(...set), hi = Math.max(...set), span = hi - lo || 1;
      const y = (v) => B - 4 - ((v - lo) / span) * (B - T - 8);
      g.strokeStyle = COLOURS[k % COLOURS.length];
      g.lineWidth = 1.5;
      g.beginPath();
      let pen = false;
      vals.forEach((v, j) => {
        if (v === null) { pen = false; return; }
        if (pen) g.lineTo(x(times[j]), y(v)); else g.moveTo(x(times[j]), y(v));
        pen = true;
      });
      g.stroke();
      const c = tab.cols[i];
      g.fillStyle = g.strokeStyle;
      g.fillText(c.name + " " + lo + ".." + hi + (c.unit ? " " + c.unit : ""),
                 L + (k % 2) * ((R - L) / 2), B + 44 + 16 * Math.floor(k / 2));
    });
    return idx.length;
  }

  // The page's controls: CSV download and plot of the log that `read`
  // returns (a Uint8Array, or null when there is none yet).
  function attach(box, { read, download }) {
    if (!box) return;
    box.innerHTML =
      '<label>Telemetry <select id="datalog-family"><option value="raw">as stored</option>' +
      '<option value="devo">Devo</option><option value="frsky">FrSky</option><option value="dsm">DSM</option>' +
      '</select></label> <button id="datalog-csv" type="button">Data log as CSV</button> ' +
      '<button id="datalog-plot" type="button">Plot data log</button> <span id="datalog-status"></span>' +
      '<canvas id="datalog-canvas" width="720" height="320" hidden></canvas>';
    const $ = (id) => document.getElementById(id);
    const load = () => {
      const bytes = read();
      if (!bytes) { $("datalog-status").textContent = "No data log yet."; return null; }
      const log = parse(bytes);
      $("datalog-status").textContent = "Data log: " + summary(log) + ".";
      return table(log, $("datalog-family").value);
    };
    $("datalog-csv").addEventListener("click", () => {
      const tab = load();
      if (tab) download("datalog.csv", new Blob([toCsv(tab)], { type: "text/csv" }));
    });
    $("datalog-plot").addEventListener("click", () => {
      const tab = load();
      if (!tab) return;
      $("datalog-canvas").hidden = false;
      plot($("datalog-canvas"), tab, null);
    });
  }

  window.TarvixDatalog = { parse, summary, table, toCsv, plot, attach };
})();

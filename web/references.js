// The record references (fields and rules) the build writes beside the
// page, data/71040.json and data/71030.json.

const loaded = {};   // record -> Promise of the reference

// The reference of a record, or null when it cannot be had (a failure is
// not kept: the next call asks again).
export function reference(record) {
  if (!loaded[record]) {
    loaded[record] = fetch('data/' + record + '.json')
      .then((r) => {
        if (!r.ok) throw new Error('data/' + record + '.json: ' + r.status);
        return r.json();
      })
      .then((ref) => {
        ref.ruleMap = new Map(ref.rules.map((r) => [r.rule, r]));
        return ref;
      });
    loaded[record].catch(() => { delete loaded[record]; });
  }
  return loaded[record].catch(() => null);
}

// The package's declarations as a TypeScript user meets them, checked by tsc --strict against
// the installed tarball (see types.sh): what is right compiles, what is wrong does not.
import { parse, Formula, ModalSyntaxError, type Decision, type Kind } from "modallogic";

const formulas: Formula[] = parse("p & [a]q", "modal");
const f = formulas[0];
const kind: Kind = f.kind;
const agent: number | string | null = f.children[1].agent;
const text: string = f.to("unicode");
const d: Decision = f.decide("satisfiable", { seconds: 5 });
if (d.model) console.log(d.model.worlds, d.model.edges["a"]?.[0]?.[1], kind, agent, text);
try { parse("p &"); } catch (e) { if (e instanceof ModalSyntaxError) console.log(e.errors[0].column); }
// @ts-expect-error: not a notation
f.to("nonsense");
